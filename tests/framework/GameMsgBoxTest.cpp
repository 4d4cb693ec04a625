#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "framework/GameMsgBoxDlg.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/WindowHandle.h"
#include "platform/gui/Sound.h"
#include "platform/gui/UiPump.h"
#include "tests/platform/gui/Later.h"

namespace
{

// A main window that counts the WM_CLOSEs it gets and stays open.
class MainWindow : public plat::Wnd
{
public:
    // Registers itself as the main window; the destructor puts 0 back so that no handle to a dead
    // window stays behind.
    MainWindow() { plat::SetMainWindow(Handle()); }
    ~MainWindow() override { plat::SetMainWindow(0); }
    bool HandleMessage(plat::WindowHandle self, UINT message, WPARAM wParam, LPARAM lParam,
                       LRESULT& result) override
    {
        // Returning true here keeps WM_CLOSE from the base class, so one window can outlast
        // several boxes and count a close for each.
        if (message == WM_CLOSE) {
            ++closes;
            return true;
        }
        return plat::Wnd::HandleMessage(self, message, wParam, lParam, result);
    }
    int closes = 0;
};

using plat_test::Later;

// The box that is being shown, found among the top-level widgets.
template <typename Box> Box* OpenBox()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // The cast tells the two kinds of box apart. A box that has ended may still be among the
        // widgets, hence the checks for visible and not destroyed.
        if (auto* box = dynamic_cast<Box*>(w); box && box->isVisible() && !box->IsDestroyed())
            return box;
    }
    return nullptr;
}

void Seconds(plat::Wnd& box, int n)
{
    // Each message counts as one second. They are sent, not posted, so the box has handled all n
    // on return.
    for (int i = 0; i < n; ++i)
        SendMessage(box.Handle(), WM_TIMER, 1, 0);
}

void Key(QWidget& target, int key)
{
    // Goes straight to the target without needing the focus, so a test can choose which button
    // gets the key.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&target, &press);
}

class GameMsgBoxTest : public ::testing::Test
{
protected:
    void Drain()
    {
        // Several rounds, since handling one message may post the next.
        for (int i = 0; i < 5; ++i)
            pump.PumpNow();
    }

    // Runs the modal box with `during` done inside its loop; its answer.
    int RunModal(fw::MsgBoxArgs& args, const std::function<void(CGameMsgBoxModalDlg&)>& during)
    {
        // Must be scheduled before the box is shown, because ShowMessageBoxModal returns only once
        // the box has ended.
        Later later([&] {
            auto* box = OpenBox<CGameMsgBoxModalDlg>();
            ASSERT_NE(box, nullptr);
            during(*box);
        });
        return fw::ShowMessageBoxModal(args, main.Handle());
    }

    // Declared before `main`, so the pump exists before the window is created and until after it
    // is destroyed.
    plat::UiPump pump;
    MainWindow main;
};

} // namespace

TEST_F(GameMsgBoxTest, TheStyleSetsTheIconAndWhetherCancelWorks)
{
    struct Case {
        int style;
        bool icon;
        bool cancel;
    };
    // 33 and 65 are 32 + 1 and 64 + 1, and Cancel works in both; 0, 16 and 48 lack the 1 and
    // Cancel is off. Style 7 contains it too but shows no icon.
    for (const Case c : {Case{0, true, false}, Case{16, true, false}, Case{33, true, true},
                         Case{48, true, false}, Case{65, true, true}, Case{7, false, true}}) {
        SCOPED_TRACE(c.style);
        fw::MsgBoxArgs args{.text = "x", .style = c.style};
        const int answer = RunModal(args, [&](CGameMsgBoxModalDlg& box) {
            auto* icon = qobject_cast<QLabel*>(plat::FindControl(&box, IDC_MSGBOX_ICON));
            // The buttons are found in the order OK, Cancel, so index 1 is Cancel here and in the
            // tests below.
            auto* cancel = box.findChildren<QPushButton*>().at(1);
            EXPECT_EQ(!icon->pixmap().isNull(), c.icon);
            EXPECT_EQ(cancel->isEnabled(), c.cancel);
            // The title bar's close and Escape are Cancel, where Cancel works at all.
            SendMessage(box.Handle(), WM_CLOSE, 0, 0);
            // Each key is tried only if the box is still open. With style 0 neither the close nor
            // Escape ends it, so Space must, and the answer is IDOK; with 33 it ends as IDCANCEL
            // before Space is reached.
            if (box.IsModalRunning())
                Key(box, Qt::Key_Escape);
            if (box.IsModalRunning())
                Key(box, Qt::Key_Space);
        });
        EXPECT_EQ(answer, c.cancel ? IDCANCEL : IDOK);
    }
}

TEST_F(GameMsgBoxTest, AQuestionCountsDownToCancelAndWritesBackZero)
{
    fw::MsgBoxArgs args{.text = "退出吗？", .seconds = 5, .style = 33};
    const int answer = RunModal(args, [](CGameMsgBoxModalDlg& box) {
        auto* count = qobject_cast<QLabel*>(plat::FindControl(&box, IDC_MSGBOX_COUNTDOWN));
        EXPECT_EQ(count->text(), "5");
        // Four ticks take the label from 5 to 1 with the box still open; the fifth reaches 0 and
        // answers.
        Seconds(box, 4);
        EXPECT_EQ(count->text(), "1");
        EXPECT_TRUE(box.IsModalRunning());
        Seconds(box, 1);
    });
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_EQ(args.seconds, 0);
}

TEST_F(GameMsgBoxTest, ANoticeCountsDownToOkAndEnterAnswersOk)
{
    fw::MsgBoxArgs args{.text = "notice", .seconds = 3, .style = 0};
    EXPECT_EQ(RunModal(args, [](CGameMsgBoxModalDlg& box) { Seconds(box, 3); }), IDOK);
    // The first run wrote its remaining 0 back into args, so the seconds must be set again before
    // reuse.
    args.seconds = 3;
    args.style = 33;
    const int answer = RunModal(args, [](CGameMsgBoxModalDlg& box) {
        Seconds(box, 1);
        // Return goes to the Cancel button and still answers OK. One tick from 3 leaves the 2 that
        // is written back.
        Key(*box.findChildren<QPushButton*>().at(1), Qt::Key_Return);
    });
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(args.seconds, 2);
}

TEST_F(GameMsgBoxTest, MoreLinesThanTheTextHoldsGrowTheBoxByTheirHeight)
{
    int oneLine = 0;
    fw::MsgBoxArgs one{.text = "一行", .style = 65};
    RunModal(one, [&](CGameMsgBoxModalDlg& box) {
        oneLine = box.height();
        box.EndDialog(IDOK);
    });
    EXPECT_EQ(oneLine, fw::BaseMsgBoxLayout().client.cy);

    fw::MsgBoxArgs six{.text = "一\r\n二\r\n三\r\n四\r\n五\r\n六", .style = 65};
    RunModal(six, [&](CGameMsgBoxModalDlg& box) {
        auto* text = qobject_cast<QLabel*>(plat::FindControl(&box, IDC_MSGBOX_TEXT));
        // Measures the text with the label's own font and width; 10000 is merely a height large
        // enough not to limit it.
        const QRect needed =
            QFontMetrics(text->font())
                .boundingRect(QRect(0, 0, text->width(), 10000), Qt::AlignLeft, text->text());
        EXPECT_EQ(text->height(), needed.height());
        const int grown = box.height() - oneLine;
        // Only the missing height is added. If the text needed 90 and the base field had 60, the
        // box would grow by 30 and the OK button would move down by the same 30.
        EXPECT_EQ(grown, needed.height() - fw::BaseMsgBoxLayout().text.Height());
        EXPECT_EQ(box.Layout().ok.top, fw::BaseMsgBoxLayout().ok.top + grown);
        box.grab().save(QString::fromStdString(std::string(RUVO_TEST_OUTPUT) + "/msgbox.png"));
        box.EndDialog(IDOK);
    });
}

TEST_F(GameMsgBoxTest, ALongLineGrowsTheBoxToItsWidthAndTheBoxStandsOverTheMainWindow)
{
    main.setGeometry(100, 50, 800, 600);
    main.show();
    fw::MsgBoxArgs warning{
        .text = "警告！您已经有3次自动出牌，再次出现这种情况，系统将作断线逃跑处理！！！",
        .style = 0};
    RunModal(warning, [&](CGameMsgBoxModalDlg& box) {
        auto* text = qobject_cast<QLabel*>(plat::FindControl(&box, IDC_MSGBOX_TEXT));
        ASSERT_NE(text, nullptr);
        const QFontMetrics metrics(text->font());
        const int needed = metrics.horizontalAdvance(text->text());
        EXPECT_GE(text->width(), needed);
        EXPECT_FALSE(text->wordWrap());
        EXPECT_EQ(box.width() - fw::BaseMsgBoxLayout().client.cx,
                  text->width() - fw::BaseMsgBoxLayout().text.Width());
        // The buttons moved right with the text and stay inside the box.
        const auto buttons = box.findChildren<QPushButton*>();
        EXPECT_GT(buttons.at(0)->x(), fw::BaseMsgBoxLayout().ok.left);
        EXPECT_LE(buttons.at(1)->geometry().right(), box.width());
        // Centred over the main window, whatever a window manager does.
        EXPECT_LE((box.frameGeometry().center() - main.frameGeometry().center()).manhattanLength(),
                  2);
        box.grab().save(QString::fromStdString(std::string(RUVO_TEST_OUTPUT) + "/msgbox-wide.png"));
        box.EndDialog(IDOK);
    });
    // A line wider than the screen wraps in a box as wide as the screen allows.
    fw::MsgBoxArgs flood{.text = std::string(2000, 'w'), .style = 0};
    RunModal(flood, [&](CGameMsgBoxModalDlg& box) {
        auto* text = qobject_cast<QLabel*>(plat::FindControl(&box, IDC_MSGBOX_TEXT));
        EXPECT_TRUE(text->wordWrap());
        EXPECT_LE(box.width(), QApplication::primaryScreen()->availableGeometry().width());
        box.EndDialog(IDOK);
    });
}

TEST_F(GameMsgBoxTest, HiddenCancelCentresOkAndTheCountdownStillAnswersCancel)
{
    fw::MsgBoxArgs args{.text = "x", .seconds = 2, .style = 65, .hideCancel = true};
    const int answer = RunModal(args, [](CGameMsgBoxModalDlg& box) {
        const auto buttons = box.findChildren<QPushButton*>();
        EXPECT_FALSE(buttons.at(1)->isVisible());
        const QRect ok = buttons.at(0)->geometry();
        // right() is the last pixel inside, hence the - 1. One pixel of difference is allowed for
        // an odd remainder: a button 75 wide in a box of 300 leaves 225, split as 112 and 113.
        EXPECT_LE(std::abs(ok.left() - (box.width() - ok.right() - 1)), 1);
        Seconds(box, 2);
    });
    // Hiding the button does not change the answer at zero, which still follows the style.
    EXPECT_EQ(answer, IDCANCEL);
}

TEST_F(GameMsgBoxTest, ReplacedButtonTextsAndTheCaptionAreShown)
{
    fw::MsgBoxArgs args{.text = "x", .okText = "查看成绩", .cancelText = "退出", .caption = "牌桌"};
    RunModal(args, [](CGameMsgBoxModalDlg& box) {
        const auto buttons = box.findChildren<QPushButton*>();
        EXPECT_EQ(buttons.at(0)->text(), "查看成绩");
        EXPECT_EQ(buttons.at(1)->text(), "退出");
        EXPECT_EQ(box.windowTitle(), "牌桌");
        box.EndDialog(IDOK);
    });
}

TEST_F(GameMsgBoxTest, EveryEndOfAModelessBoxClosesTheMainWindowOnce)
{
    const std::vector<std::pair<const char*, std::function<void(CGameMsgBoxDlg&)>>> ends = {
        {"ok", [](CGameMsgBoxDlg& box) { Key(box, Qt::Key_Return); }},
        {"cancel", [](CGameMsgBoxDlg& box) { box.findChildren<QPushButton*>().at(1)->click(); }},
        {"countdown", [](CGameMsgBoxDlg& box) { Seconds(box, 10); }},
        {"destroyed", [](CGameMsgBoxDlg& box) { box.DestroyWindow(); }},
    };
    for (const auto& [name, end] : ends) {
        SCOPED_TRACE(name);
        main.closes = 0;
        // Zero seconds does not mean no countdown: the "countdown" case ends this box within ten
        // ticks.
        fw::ShowMessageBoxModeless({.text = "bye", .seconds = 0, .style = 65}, main.Handle());
        CGameMsgBoxDlg* box = OpenBox<CGameMsgBoxDlg>();
        ASSERT_NE(box, nullptr);
        end(*box);
        Drain();
        // Exactly one. Destroying a box closes the main window by itself, as the last case shows,
        // and a box ended by a button or the countdown must not add a second close.
        EXPECT_EQ(main.closes, 1);
        EXPECT_EQ(OpenBox<CGameMsgBoxDlg>(), nullptr);
    }
}

TEST_F(GameMsgBoxTest, OkOfAModelessBoxOpensOnlyAWebAddress)
{
    std::vector<std::pair<std::string, int>> opened;
    auto opener = [&](const std::string& url, int sign) { opened.emplace_back(url, sign); };
    for (const char* url : {"http://hall.example/r", "javascript:alert(1)"}) {
        // OK ends the box for both addresses, but the opener is called only for the http one, with
        // signFlag as its second argument.
        fw::ShowMessageBoxModeless({.text = "r", .style = 65, .url = url, .signFlag = 1},
                                   main.Handle(), opener);
        OpenBox<CGameMsgBoxDlg>()->findChildren<QPushButton*>().at(0)->click();
        Drain();
    }
    EXPECT_EQ(opened, (std::vector<std::pair<std::string, int>>{{"http://hall.example/r", 1}}));
}

TEST_F(GameMsgBoxTest, ANoticeBoxCannotBeCancelled)
{
    fw::ShowMessageBoxModeless({.text = "bye", .style = 0}, main.Handle());
    CGameMsgBoxDlg* box = OpenBox<CGameMsgBoxDlg>();
    ASSERT_NE(box, nullptr);
    // Style 0 has no working Cancel, so neither the close nor Escape may end the box or reach the
    // main window; Space then answers OK.
    SendMessage(box->Handle(), WM_CLOSE, 0, 0);
    Key(*box, Qt::Key_Escape);
    Drain();
    EXPECT_EQ(OpenBox<CGameMsgBoxDlg>(), box);
    EXPECT_EQ(main.closes, 0);
    Key(*box, Qt::Key_Space);
    Drain();
    EXPECT_EQ(main.closes, 1);
}

namespace
{

// Counts the sounds that start.
struct SoundCounter {
    // Guards `opens`, which the sink raises and the test waits for, possibly on different threads.
    std::mutex m;
    std::condition_variable cv;
    int opens = 0;
    bool WaitForOne()
    {
        std::unique_lock lock(m);
        // The predicate returns at once if the sound started before the wait, and ignores wakeups
        // without one. After five seconds without a sound the result is false.
        return cv.wait_for(lock, std::chrono::seconds(5), [&] { return opens > 0; });
    }
};

class CountingSink : public plat::SoundSink
{
public:
    explicit CountingSink(SoundCounter& counter)
        : m_counter(counter)
    {
    }
    bool Open(unsigned, unsigned) override
    {
        std::lock_guard lock(m_counter.m);
        ++m_counter.opens;
        m_counter.cv.notify_all();
        return true;
    }
    bool Write(const std::int16_t*, std::size_t) override { return true; }
    void Drain() override {}

private:
    SoundCounter& m_counter;
};

} // namespace

TEST_F(GameMsgBoxTest, EveryBoxPlaysItsSound)
{
    SoundCounter counter;
    plat::SetSoundSinkFactory([&] { return std::make_unique<CountingSink>(counter); });
    fw::MsgBoxArgs args{.text = "x", .style = 65};
    RunModal(args, [](CGameMsgBoxModalDlg& box) { box.EndDialog(IDOK); });
    // The box ends as soon as it is shown, so the sound may start only later; hence a wait and not
    // a plain look at the count.
    EXPECT_TRUE(counter.WaitForOne());
    // The factory refers to the local counter and must be taken out before the counter goes.
    plat::SetSoundSinkFactory({});
}
