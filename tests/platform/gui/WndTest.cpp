/*
 * Drives real windows through Qt's loop and checks that messages, timers, painting and closing
 * follow the Win32 rules the program relies on. Small window classes record what reaches them:
 * ProbeWnd commands, timers and paints, GuardedWnd close requests, NotifyWnd the order of nested
 * handlers. The fixture creates the application before the UiPump and removes the pump and any
 * replaced clock after each test. Posted messages need the loop to turn, so tests wait for them
 * with SpinUntil, while sent ones are checked straight after the call.
 */
#include "platform/gui/Wnd.h"

#include <atomic>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "GuiTestApp.h"
#include "platform/core/Event.h"
#include "platform/core/Hold.h"
#include "platform/core/MessageMap.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/Tick.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/WindowCalls.h"

namespace
{

constexpr UINT kNote = WM_USER + 7;

// A window that records what reaches it.
class ProbeWnd : public plat::Wnd
{
public:
    std::vector<int> commands;
    std::vector<WPARAM> notes;
    int timers = 0;
    int paints = 0;
    // Manual reset: once set by a paint it stays set until a test resets it.
    plat::Event painted{plat::EventReset::Manual};

    bool HandleMessage(plat::WindowHandle self, UINT message, WPARAM w, LPARAM l,
                       LRESULT& result) override
    {
        if (message == kNote) {
            notes.push_back(w);
            result = 0;
            return true;
        }
        return Wnd::HandleMessage(self, message, w, l, result);
    }

protected:
    bool OnCommand(int id, UINT code, LPARAM) override
    {
        // A sent command and a click on a bound button must arrive with the same code.
        EXPECT_EQ(plat::BN_CLICKED, code);
        commands.push_back(id);
        return true;
    }
    void OnTimer(UINT_PTR) override { ++timers; }
    void OnDraw(plat::Dc& dc, const RECT& dirty) override
    {
        // Fills just the dirty rectangle, so a test can tell which part was drawn.
        dc.FillSolidRect(dirty, RGB(0, 128, 0));
    }
    void paintEvent(QPaintEvent* event) override
    {
        // Counts Qt's paint events, not calls of OnDraw.
        ++paints;
        Wnd::paintEvent(event);
        // Set after the base class has painted, so whoever waits for it finds the paint finished.
        painted.Set();
    }
};

using plat_test::SpinUntil;

class WndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plat_test::GuiApp();
        m_pump = std::make_unique<plat::UiPump>();
    }
    void TearDown() override
    {
        m_pump.reset();
        // The tick source is shared by the process; an empty one takes back the clock a test put
        // in.
        plat::SetTickSource({});
    }
    std::unique_ptr<plat::UiPump> m_pump;
};

} // namespace

TEST_F(WndTest, SentCommandAndButtonClickReachOneHandler)
{
    ProbeWnd owner;
    owner.resize(120, 60);
    auto* button = new QPushButton("出牌", &owner);
    button->setGeometry(10, 10, 60, 30);
    plat::BindCommandButton(button, 1048, &owner);
    owner.show();

    // Sending calls the handler directly, so the first 1048 is recorded before the mouse click is
    // made.
    SendMessage(owner.Handle(), WM_COMMAND, plat::MakeCommandParam(1048, plat::BN_CLICKED), 0);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ((std::vector<int>{1048, 1048}), owner.commands);
    EXPECT_EQ(button, plat::FindControl(&owner, 1048));
    EXPECT_EQ(nullptr, plat::FindControl(&owner, 1049));
    EXPECT_EQ(&owner, plat::Wnd::FromHandle(owner.Handle()));
}

TEST_F(WndTest, PostedMessagesAndTimersRunFromQtsLoop)
{
    ProbeWnd w;
    PostMessage(w.Handle(), kNote, 1, 0);
    PostMessage(w.Handle(), kNote, 2, 0);
    w.SetTimer(5, 10);
    // Both conditions are needed, as the timer and the messages come through the loop
    // independently.
    ASSERT_TRUE(SpinUntil([&] { return w.notes.size() == 2 && w.timers > 0; }));
    EXPECT_EQ((std::vector<WPARAM>{1, 2}), w.notes);
}

// A held wait lets Qt repaint from the back buffer, while a due timer and a posted message of
// ours wait until the wait is over, and then run in order.
TEST_F(WndTest, HeldWaitRepaintsButRunsNothingOfOurs)
{
    // A clock under the test's control, atomic so that it can be read from any thread; it moves
    // only where the test adds to it.
    std::atomic<std::uint32_t> now{1000};
    plat::SetTickSource([&] { return now.load(); });
    ProbeWnd w;
    w.resize(40, 40);
    w.show();
    ASSERT_TRUE(SpinUntil([&] { return w.paints > 0; }));
    w.SetTimer(1, 10);
    // From 1000 to 1100: ten periods of 10 ms have passed, yet one tick is expected below.
    now += 100; // the timer is due
    PostMessage(w.Handle(), kNote, 7, 0);

    // Earlier paints left the event set, and without the reset the wait would end at once, before
    // the repaint asked for by update.
    w.painted.Reset();
    const int before = w.paints;
    w.update();
    plat::Event* events[] = {&w.painted};
    // The result is the index of the event that ended the wait, here the single one at 0.
    EXPECT_EQ(0, plat::WaitWithHold(events, 10000));
    EXPECT_GT(w.paints, before);
    EXPECT_EQ(0, w.timers);
    EXPECT_TRUE(w.notes.empty());

    ASSERT_TRUE(SpinUntil([&] { return w.timers == 1 && !w.notes.empty(); }));
    EXPECT_EQ((std::vector<WPARAM>{7}), w.notes);
}

TEST_F(WndTest, PaintNowDrawsIntoTheBackBufferAndRepaintsAtOnce)
{
    ProbeWnd w;
    w.resize(30, 20);
    w.show();
    ASSERT_TRUE(SpinUntil([&] { return w.paints > 0; }));
    // White marks what PaintNow leaves alone, since OnDraw paints green.
    w.BackBuffer().fill(Qt::white);
    const int before = w.paints;
    const RECT r{5, 5, 10, 10};
    w.PaintNow(&r);
    // The loop is not turned in between, so the one new paint must have happened inside PaintNow.
    EXPECT_EQ(before + 1, w.paints);
    // The right and bottom edges of a RECT are outside it, so the green covers 5 to 9: (6, 6) lies
    // within, (12, 6) does not.
    EXPECT_EQ(plat::ToQRgb(RGB(0, 128, 0)), w.BackBuffer().pixel(6, 6));
    EXPECT_EQ(qRgb(255, 255, 255), w.BackBuffer().pixel(12, 6)) << "only the rectangle is drawn";
}

TEST_F(WndTest, KeyColourCutsTheWindowShape)
{
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(plat::ToQRgb(RGB(240, 240, 240)));
    // One pixel differs from the key colour and should be all that is left of the 4 by 2 shape.
    image.setPixel(1, 0, plat::ToQRgb(RGB(1, 2, 3)));
    const QRegion shape = plat::ShapeWithoutKey(image, RGB(240, 240, 240));
    EXPECT_TRUE(shape.contains(QPoint(1, 0)));
    EXPECT_FALSE(shape.contains(QPoint(0, 0)));
    EXPECT_FALSE(shape.contains(QPoint(3, 1)));
}

namespace
{

struct ThreadProbe : plat::Receiver {
    // Message numbers in order of arrival; the receiver claims each message as handled.
    std::vector<UINT> seen;
    bool HandleMessage(plat::WindowHandle, UINT message, WPARAM, LPARAM, LRESULT& result) override
    {
        seen.push_back(message);
        result = 0;
        return true;
    }
};

} // namespace

TEST(UiPump, ThreadMessagesReachTheReceiverAndQuitEndsTheLoop)
{
    plat_test::GuiApp();
    ThreadProbe probe;
    // Messages posted to the thread have no window, so the pump is given a receiver for them.
    plat::UiPump pump(&probe);
    PostThreadMessage(GetCurrentThreadId(), kNote, 0, 0);
    // Both are posted before the loop starts: the note must still be delivered, and the quit code
    // becomes Run's result.
    PostQuitMessage(3);
    EXPECT_EQ(3, pump.Run());
    EXPECT_EQ((std::vector<UINT>{kNote}), probe.seen);
}

TEST(MessageBox, ReturnsTheButtonPressed)
{
    plat_test::GuiApp();
    struct Case {
        UINT type;
        int button; // index among the box's buttons, -1 to close the box
        int expected;
    };
    // Closing the box without a button gives IDNO for MB_YESNO and IDCANCEL for MB_OKCANCEL.
    const Case cases[] = {
        {MB_OK | MB_ICONSTOP, 0, IDOK}, {MB_OKCANCEL, 1, IDCANCEL},  {MB_YESNO, 0, IDYES},
        {MB_YESNO, -1, IDNO},           {MB_OKCANCEL, -1, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Answers the box from inside its own modal loop.
        QTimer::singleShot(0, [c] {
            // MessageBox blocks until it is answered, so the timer set before the call finds the
            // box as the active modal widget.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(nullptr, box);
            if (c.button < 0)
                box->reject();
            else
                box->buttons().at(c.button)->click();
        });
        EXPECT_EQ(c.expected, MessageBox(0, "通讯线程创建失败。", "ruvo", c.type));
    }
}

namespace
{

// A frame that asks before it closes, as the main window does while a deal runs.
class GuardedWnd : public plat::Wnd
{
public:
    // While false, WM_CLOSE is swallowed and the window stays open.
    bool allow = false;
    int asked = 0;
    bool HandleMessage(plat::WindowHandle self, UINT message, WPARAM w, LPARAM l,
                       LRESULT& result) override
    {
        if (message == WM_CLOSE) {
            ++asked;
            // Returning true ends the handling here; otherwise the message goes on to Wnd, which
            // carries out the close.
            if (!allow) {
                result = 0;
                return true;
            }
        }
        return Wnd::HandleMessage(self, message, w, l, result);
    }
};

} // namespace

TEST_F(WndTest, ClosingGoesThroughWmCloseWhereverItComesFrom)
{
    GuardedWnd w;
    w.show();
    // Qt's close reports false when the window refuses, so the refusal must have travelled back
    // from the WM_CLOSE handler.
    EXPECT_FALSE(w.close()) << "the title bar's close asks first";
    EXPECT_EQ(1, w.asked);
    EXPECT_TRUE(w.isVisible());
    w.allow = true;
    SendMessage(w.Handle(), WM_CLOSE, 0, 0);
    // One more than before: carrying out the close must not ask a second time.
    EXPECT_EQ(2, w.asked);
    EXPECT_FALSE(w.isVisible());
}

namespace
{

constexpr UINT kNotify = WM_USER + 20;
constexpr UINT kOther = WM_USER + 21;

// Handles notifications that must not nest: the first one opens a modal box.
class NotifyWnd : public plat::Wnd
{
public:
    std::vector<std::string> log;
    bool HandleMessage(plat::WindowHandle self, UINT message, WPARAM w, LPARAM l,
                       LRESULT& result) override
    {
        // The flag on kNotify holds back a further kNotify while its handler runs; kOther has no
        // such flag and may run in between.
        static constexpr plat::MessageEntry<NotifyWnd> kMap[] = {
            {kNotify, &NotifyWnd::OnNotify, plat::kNoNesting},
            {kOther, &NotifyWnd::OnOther},
        };
        // The map is tried first, and a message it does not know goes on to the base class.
        return plat::DispatchMessageMap(*this, kMap, self, message, w, l, result) ||
               Wnd::HandleMessage(self, message, w, l, result);
    }

private:
    LRESULT OnNotify(WPARAM w, LPARAM)
    {
        log.push_back("notify " + std::to_string(w) + " begins");
        if (w == 1) {
            // While the box is up, the other message runs and the second notification waits.
            QTimer::singleShot(0, [this] {
                // Runs inside the box's own loop. The second log entry can only come from the
                // other message, as the first handler is still waiting for its box; then the box
                // is closed and that handler can end.
                SpinUntil([this] { return log.size() >= 2; });
                QApplication::activeModalWidget()->close();
            });
            MessageBox(Handle(), "服务器消息", "ruvo", MB_OK);
        }
        log.push_back("notify " + std::to_string(w) + " ends");
        return 0;
    }
    LRESULT OnOther(WPARAM, LPARAM)
    {
        log.push_back("other");
        return 0;
    }
};

} // namespace

TEST_F(WndTest, NotificationsDoNotNestThroughAModalBox)
{
    NotifyWnd w;
    PostMessage(w.Handle(), kNotify, 1, 0);
    // Posted ahead of kOther, so it is its turn first; the expected log shows it passed over while
    // the box is up and run afterwards, not lost.
    PostMessage(w.Handle(), kNotify, 2, 0);
    PostMessage(w.Handle(), kOther, 0, 0);
    ASSERT_TRUE(SpinUntil([&] { return w.log.size() == 5; }));
    EXPECT_EQ((std::vector<std::string>{"notify 1 begins", "other", "notify 1 ends",
                                        "notify 2 begins", "notify 2 ends"}),
              w.log);
}

TEST_F(WndTest, WindowCallsByHandle)
{
    plat::Wnd w;
    const plat::WindowHandle h = w.Handle();
    // The result is the earlier state, not success: false here because the window was hidden, true
    // for the hide that follows.
    EXPECT_FALSE(ShowWindow(h, SW_SHOWNOACTIVATE)) << "was hidden";
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_TRUE(ShowWindow(h, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(h));
    // The result tells whether the window was disabled before, so the first call gives false and
    // the one that enables it again gives true.
    EXPECT_FALSE(EnableWindow(h, FALSE)) << "was enabled";
    EXPECT_FALSE(IsWindowEnabled(h));
    EXPECT_TRUE(EnableWindow(h, TRUE));
    ASSERT_TRUE(MoveWindow(h, 10, 20, 30, 40, TRUE));
    EXPECT_EQ(QRect(10, 20, 30, 40), w.geometry());
    // The window is hidden at this point, yet asking for a repaint must still bring the buffer to
    // the new width.
    EXPECT_EQ(30, w.BackBuffer().width()) << "the repaint drew at the new size";
    EXPECT_TRUE(FlashWindow(h, TRUE));

    // A handle no window of this test has; the calls must report failure.
    const plat::WindowHandle gone = 0x7FFFFFF0;
    EXPECT_FALSE(ShowWindow(gone, SW_SHOW));
    EXPECT_FALSE(MoveWindow(gone, 0, 0, 1, 1, FALSE));
    EXPECT_FALSE(SetForegroundWindow(gone));
    EXPECT_FALSE(FlashWindow(gone, TRUE));
}
