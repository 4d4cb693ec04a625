/*
 * Checks what a window may do while the user-interface thread sits in a hold, and what has to wait
 * until the hold is over. ColourWnd paints one colour and counts its messages, ticks, sizes and
 * paints, so each test compares counts and a back buffer pixel before, during and after a hold.
 * Each test first spins the normal loop until the window has been painted or sized, so that
 * start-up work isn't mistaken for work done in the hold.
 */
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include <QTimer>

#include "GuiTestApp.h"
#include "platform/core/Event.h"
#include "platform/core/Hold.h"
#include "platform/core/MessageQueue.h"
#include "platform/gui/UiPump.h"
#include "platform/gui/Wnd.h"

namespace
{

using plat_test::SpinUntil;

constexpr UINT kStatus = WM_USER + 50;
constexpr UINT kSent = WM_USER + 51;

// Draws one colour, set from outside or by its messages; counts what reaches it.
class ColourWnd : public plat::Wnd
{
public:
    using Wnd::Wnd;
    COLORREF colour = RGB(0, 0, 0);
    int statuses = 0, sent = 0, ticks = 0, heldPaints = 0, sizes = 0;
    bool sizedWhileHeld = false;
    // Owned by the test and null where no test waits for it.
    plat::Event* done = nullptr;

    // Reads the back buffer as it stands and draws nothing, so a pending Invalidate doesn't show
    // here.
    COLORREF Pixel() const { return plat::FromQRgb(BackBuffer().pixel(2, 2)); }

    bool HandleMessage(plat::WindowHandle self, UINT message, WPARAM w, LPARAM l,
                       LRESULT& result) override
    {
        if (message == kStatus) {
            // As the wait window does: mark, then change what is shown.
            Invalidate();
            // The count goes up first: status 1 gives red 10 and status 20 gives red 200, the
            // colour the test looks for.
            colour = RGB(++statuses * 10, 0, 0);
        } else if (message == kSent) {
            ++sent;
        } else {
            return Wnd::HandleMessage(self, message, w, l, result);
        }
        CheckDone();
        result = 0;
        return true;
    }

protected:
    void OnDraw(plat::Dc& dc, const RECT& dirty) override { dc.FillSolidRect(dirty, colour); }
    void OnTimer(UINT_PTR) override
    {
        ++ticks;
        CheckDone();
    }
    void OnSize(int, int) override
    {
        ++sizes;
        sizedWhileHeld = sizedWhileHeld || plat::IsHeld();
    }
    void paintEvent(QPaintEvent* event) override
    {
        // Counted before the base class paints, so it notes whether the paint event itself came
        // during a hold.
        heldPaints += plat::IsHeld() ? 1 : 0;
        Wnd::paintEvent(event);
    }

private:
    // Called after messages and after ticks, because either may come last. Ticks are compared with
    // >= since the timer keeps running while the posts arrive.
    void CheckDone()
    {
        if (done && statuses == 20 && sent == 1 && ticks >= 3)
            done->Set();
    }
};

class HeldWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plat_test::GuiApp();
        m_pump = std::make_unique<plat::UiPump>();
    }
    std::unique_ptr<plat::UiPump> m_pump;
};

} // namespace

// What the wait window needs: while the user-interface thread waits, its status posts, a message
// sent from another thread and its bar timer are handled and drawn, and another window's timer is
// not.
TEST_F(HeldWindowTest, AWindowThatRunsDuringHoldsIsServedAndDrawnWhileHeld)
{
    ColourWnd wait, frame;
    wait.resize(20, 20);
    wait.show();
    // Only this window opts in; frame gets the same 10 ms timer but not this setting, so its tick
    // count shows the difference.
    wait.SetRunsDuringHolds(true);
    frame.show();
    ASSERT_TRUE(SpinUntil([&] { return !wait.BackBuffer().isNull(); }));
    plat::Event done(plat::EventReset::Manual);
    wait.done = &done;
    wait.SetTimer(1, 10);
    frame.SetTimer(1, 10);

    std::thread comm([&] {
        for (int i = 0; i < 20; ++i)
            PostMessage(wait.Handle(), kStatus, 0, 0);
        // SendMessage returns only when the window has handled the message, so this thread needs
        // the hold below to serve it. Joining the thread before the wait would leave both sides
        // waiting.
        SendMessage(wait.Handle(), kSent, 0, 0);
    });
    plat::Event* events[] = {&done};
    // 0 is the index of the event that ended the wait, so the 10000 ms limit wasn't reached.
    EXPECT_EQ(0, plat::WaitWithHold(events, 10000));
    comm.join();
    // Has to be read before any normal loop runs, as that would let the frame's timer tick.
    EXPECT_EQ(0, frame.ticks) << "nothing else of ours ran";
    EXPECT_EQ(RGB(200, 0, 0), wait.Pixel()) << "the last status, drawn during the hold";
    EXPECT_GT(wait.heldPaints, 0);

    ASSERT_TRUE(SpinUntil([&] { return frame.ticks > 0; })) << "the rest runs after the hold";
}

TEST_F(HeldWindowTest, InvalidateMarksAndTheDrawingShowsTheStateAfterIt)
{
    ColourWnd w;
    w.resize(10, 10);
    w.show();
    ASSERT_TRUE(SpinUntil([&] { return !w.BackBuffer().isNull(); }));

    w.colour = RGB(1, 2, 3);
    w.Invalidate();
    w.colour = RGB(4, 5, 6);
    EXPECT_EQ(RGB(0, 0, 0), w.Pixel()) << "not drawn at once";
    ASSERT_TRUE(SpinUntil([&] { return w.Pixel() == RGB(4, 5, 6); })) << "drawn by the loop";

    w.Invalidate();
    w.colour = RGB(7, 8, 9);
    // This window doesn't run during holds, so the new colour can only show if the pause draws
    // what is pending before it starts.
    plat::PauseWithHold(1);
    EXPECT_EQ(RGB(7, 8, 9), w.Pixel()) << "drawn before the hold began";
}

TEST_F(HeldWindowTest, AResizeDuringAPauseIsTakenAfterIt)
{
    QWidget top;
    top.resize(100, 100);
    // Owned by its parent, which deletes it when the test ends.
    auto* w = new ColourWnd(&top);
    w->setGeometry(0, 0, 40, 40);
    top.show();
    ASSERT_TRUE(SpinUntil([&] { return w->sizes > 0; }));
    const int before = w->sizes;

    plat::Event resized(plat::EventReset::Manual);
    // Fires inside the wait below, so the resize happens during the hold, and setting the event
    // then ends it.
    QTimer::singleShot(0, [&] {
        w->resize(60, 50);
        resized.Set();
    });
    plat::Event* events[] = {&resized};
    ASSERT_EQ(0, plat::WaitWithHold(events, 10000));
    // The widget is already 60 wide here, but OnSize hasn't run and the buffer is still 40 wide.
    // Both catch up in the normal loop below.
    EXPECT_EQ(before, w->sizes) << "our code stayed out of the hold";
    EXPECT_EQ(40, w->BackBuffer().width()) << "the window keeps its picture meanwhile";

    ASSERT_TRUE(SpinUntil([&] { return w->sizes > before; }));
    EXPECT_FALSE(w->sizedWhileHeld);
    EXPECT_EQ(60, w->BackBuffer().width());
}
