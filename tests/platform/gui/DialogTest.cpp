/*
 * Drives modal dialogs, message boxes and bare modal loops through a real event loop, checking the
 * code each run returns and what happens to its owner. Since a modal call blocks the test, each
 * step that must happen during it is queued first, as a posted message, a window timer or a
 * zero-delay QTimer, and runs from inside the nested loop. The helper windows record what they saw
 * in public fields, which the tests read once the call has returned.
 */
#include "platform/gui/Dialog.h"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "GuiTestApp.h"
#include "platform/core/Hold.h"
#include "platform/core/MessageQueue.h"
#include "platform/gui/Keys.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/ModalLoop.h"
#include "platform/gui/UiPump.h"
#include "tests/HangGuard.h"

namespace
{

using plat_test::SpinUntil;

// Shared by OwnerWnd and BoxWnd as the message whose handler opens a modal window; the rest go to
// Wnd.
constexpr UINT kOpen = WM_USER + 40;

// Counts down on a timer of ours and ends itself with 42.
class CountdownDialog : public plat::Dialog
{
public:
    plat::Wnd* owner = nullptr;
    // Ticks still to come: 3 goes to 2, 1, then 0, so the third tick ends the dialog.
    int left = 3;
    bool ownerWasDisabled = false;

protected:
    void OnTimer(UINT_PTR) override
    {
        // Latched, so one tick that finds the owner disabled is enough, whatever later ticks see.
        ownerWasDisabled = ownerWasDisabled || !owner->isEnabled();
        if (--left == 0) {
            // Stopping the timer before ending keeps a further tick from taking the count to -1.
            KillTimer(1);
            EndDialog(42);
        }
    }
};

// Opens the count-down dialog from a posted message, as a handler of ours would.
class OwnerWnd : public plat::Wnd
{
public:
    INT_PTR code = 0;
    bool ownerWasDisabled = false;
    bool done = false;

    bool HandleMessage(plat::WindowHandle self, UINT message, WPARAM w, LPARAM l,
                       LRESULT& result) override
    {
        if (message != kOpen)
            return Wnd::HandleMessage(self, message, w, l, result);
        CountdownDialog dialog;
        dialog.owner = this;
        // Started before the blocking call, so the ticks can only be delivered by the loop that
        // DoModal runs.
        dialog.SetTimer(1, 10);
        code = dialog.DoModal(this);
        // Copied out here because the dialog is a local and is gone when the handler returns.
        ownerWasDisabled = dialog.ownerWasDisabled;
        EXPECT_FALSE(dialog.isVisible());
        // Set last, since the test polls this flag and then reads the other results.
        done = true;
        result = 0;
        return true;
    }
};

// Gives keys a focusable child to land on, and counts cancels, which it can also swallow.
class EditDialog : public plat::Dialog
{
public:
    EditDialog()
        : edit(new QLineEdit(this))
    {
        resize(120, 40);
    }
    // Owned by the dialog through Qt's parent link, so it is never deleted here.
    QLineEdit* edit;
    int cancels = 0;
    bool ignoreCancel = false;

protected:
    void OnCancel() override
    {
        // Counted before the choice, so ignored cancels show up too.
        ++cancels;
        if (!ignoreCancel)
            Dialog::OnCancel();
    }
};

using DialogTest = plat_test::PumpTest;

} // namespace

TEST_F(DialogTest, ModalRunKeepsOurTimersAndTheOwnerDisabledUntilEndDialog)
{
    OwnerWnd owner;
    owner.show();
    PostMessage(owner.Handle(), kOpen, 0, 0);
    ASSERT_TRUE(SpinUntil([&] { return owner.done; }));
    EXPECT_EQ(42, owner.code);
    EXPECT_TRUE(owner.ownerWasDisabled);
    EXPECT_TRUE(owner.isEnabled());
}

TEST_F(DialogTest, AModalDialogOpensCentredOnItsOwnerUnlessItPlacedItself)
{
    // Without a window manager a new window would stay at the screen's corner.
    plat::Wnd owner;
    owner.setGeometry(120, 80, 400, 300);
    owner.show();
    const struct {
        const char* name;
        bool placed;
        // Half the dialog's 200 by 100 size is taken from the owner's centre. With no frame
        // margins that centre is (319, 229), which gives (219, 179).
        QPoint expected;
    } cases[] = {{"centred", false, owner.frameGeometry().center() - QPoint(100, 50)},
                 {"placed", true, QPoint(5, 7)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plat::Dialog dialog(&owner);
        dialog.resize(200, 100);
        if (c.placed)
            dialog.move(5, 7);
        QPoint at;
        // Fires once the modal loop runs, so the position read is the one the dialog was opened
        // at.
        QTimer::singleShot(0, [&] {
            at = dialog.pos();
            dialog.EndDialog(1);
        });
        EXPECT_EQ(1, dialog.DoModal(&owner));
        EXPECT_EQ(c.expected, at);
    }
}

TEST_F(DialogTest, EnterAndEscapeBecomeOkAndCancel)
{
    const struct {
        Qt::Key key;
        INT_PTR expected;
    } cases[] = {{Qt::Key_Return, IDOK}, {Qt::Key_Enter, IDOK}, {Qt::Key_Escape, IDCANCEL}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EditDialog dialog;
        // The key goes to the line edit, not the dialog, so it must find its way from the child to
        // OK or Cancel.
        QTimer::singleShot(0, [&] { QTest::keyClick(dialog.edit, c.key); });
        EXPECT_EQ(c.expected, dialog.DoModal(nullptr));
    }
}

TEST_F(DialogTest, KeysFromTheDisplayAndEnterOnACheckBoxAnswerTheDialog)
{
    // From the display a key reaches the dialog's window object first, then the focused control
    // as the same event; Enter on a check box is OK and leaves the box as it was.
    const struct {
        Qt::Key key;
        INT_PTR expected;
    } cases[] = {{Qt::Key_Return, IDOK}, {Qt::Key_Escape, IDCANCEL}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EditDialog dialog;
        auto* check = new QCheckBox(QStringLiteral("box"), &dialog);
        check->move(0, 20);
        QTimer::singleShot(0, [&] {
            check->setFocus();
            // The window object exists only once the dialog has been shown, hence the call from
            // inside the modal run.
            QTest::keyClick(dialog.windowHandle(), c.key);
        });
        QTimer guard; // a key that never arrives fails the case instead of hanging it
        guard.setSingleShot(true);
        // The code -7 matches neither expected answer, so a timeout cannot pass for a handled key.
        QObject::connect(&guard, &QTimer::timeout, [&] { dialog.EndDialog(-7); });
        guard.start(5000);
        EXPECT_EQ(c.expected, dialog.DoModal(nullptr));
        EXPECT_FALSE(check->isChecked());
    }
}

TEST_F(DialogTest, ADialogThatIgnoresEscapeStaysUp)
{
    EditDialog dialog;
    dialog.ignoreCancel = true;
    QTimer::singleShot(0, [&] {
        QTest::keyClick(dialog.edit, Qt::Key_Escape);
        dialog.close(); // the title bar's close is a cancel too
        // Queued from within the step, so the dialog has to outlive both cancels before 7 ends it.
        QTimer::singleShot(0, [&] { dialog.EndDialog(7); });
    });
    EXPECT_EQ(7, dialog.DoModal(nullptr));
    EXPECT_EQ(2, dialog.cancels);
}

TEST_F(DialogTest, KeysArriveAsMessagesWithTheSystemsCodes)
{
    struct KeyWnd : plat::Wnd {
        std::vector<std::pair<UINT, UINT>> seen; // message, code
        bool HandleMessage(plat::WindowHandle self, UINT message, WPARAM w, LPARAM l,
                           LRESULT& result) override
        {
            if (message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR)
                seen.emplace_back(message, static_cast<UINT>(w));
            return Wnd::HandleMessage(self, message, w, l, result);
        }
    } w;
    QTest::keyClick(&w, Qt::Key_A);
    QTest::keyClick(&w, Qt::Key_F1);
    QTest::keyClick(&w, Qt::Key_Left);
    // A letter gives its upper-case key code on down and up, with the typed character 'a' between
    // them; F1 and Left type nothing and so give no WM_CHAR.
    const std::vector<std::pair<UINT, UINT>> expected = {
        {WM_KEYDOWN, 'A'}, {WM_CHAR, 'a'},        {WM_KEYUP, 'A'},     {WM_KEYDOWN, VK_F1},
        {WM_KEYUP, VK_F1}, {WM_KEYDOWN, VK_LEFT}, {WM_KEYUP, VK_LEFT},
    };
    EXPECT_EQ(expected, w.seen);
}

// The quit ends the box, goes on to the outermost loop and ends it with its code; after that a
// held wait and a new box behave as always.
TEST_F(DialogTest, AQuitDuringAModalBoxEndsTheBoxThenTheLoop)
{
    struct BoxWnd : plat::Wnd {
        std::vector<std::string> log;
        bool HandleMessage(plat::WindowHandle self, UINT message, WPARAM w, LPARAM l,
                           LRESULT& result) override
        {
            if (message != kOpen)
                return Wnd::HandleMessage(self, message, w, l, result);
            // Queued before the blocking box, so the quit is posted while the box's own loop is
            // running.
            QTimer::singleShot(0, [] { PostQuitMessage(9); });
            const int answer = MessageBox(Handle(), "确定退出吗？", "ruvo", MB_YESNO);
            log.push_back("box " + std::to_string(answer));
            result = 0;
            return true;
        }
    } w;
    test_guard::HangGuard guard; // a quit that never ends the loops would keep Run waiting
    PostMessage(w.Handle(), kOpen, 0, 0);
    EXPECT_EQ(9, m_pump->Run());
    // Nobody pressed a button: the quit itself makes a yes/no box answer IDNO.
    EXPECT_EQ((std::vector<std::string>{"box " + std::to_string(IDNO)}), w.log);

    const auto start = std::chrono::steady_clock::now();
    // A quit left pending could cut this wait short, so the full 300 ms must pass.
    plat::PauseWithHold(300);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));

    QTimer::singleShot(50, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(nullptr, box);
        // The first button has to be Yes, as the expected IDYES shows.
        box->buttons().at(0)->click();
    });
    EXPECT_EQ(IDYES, MessageBox(0, "再来一局？", "ruvo", MB_YESNO)) << "the box waits";
}

TEST_F(DialogTest, AModalLoopEndedBeforeItRunsReturnsAtOnce)
{
    test_guard::HangGuard guard;
    plat::ModalLoop loop;
    loop.End(7);
    EXPECT_FALSE(loop.IsRunning());
    EXPECT_EQ(7, loop.Run());
    // The second call returns the stored 7 again without waiting.
    EXPECT_EQ(7, loop.Run()) << "it runs once";
}

TEST_F(DialogTest, AQuitReadInADialogBeforeTheOuterLoopRunsIsKept)
{
    test_guard::HangGuard guard;
    plat::Dialog dialog;
    QTimer::singleShot(0, [] { PostQuitMessage(4); });
    // The quit ends the dialog with -1, not with its own code 4, which is left for the outer Run
    // to return.
    EXPECT_EQ(-1, dialog.DoModal(nullptr));
    EXPECT_EQ(4, m_pump->Run());
}
