/*
 * Steps a popup through rising, holding and falling without a window or a timer, one Tick per
 * timer event. Each tick reports what happened in that step, and the tests count ticks and note
 * the visible height at those moments. The hook flags are kept outside the machine, so they
 * outlast a single popup and are passed to each tick.
 */
#include "controls/SlideMachine.h"

#include <gtest/gtest.h>

using ctl::SlideHookFlags;
using ctl::SlideMachine;
using ctl::SlideStep;

namespace
{

constexpr int kLine = 700;

// Ticks until the rise ends; the number of ticks.
int Rise(SlideMachine& slide, SlideHookFlags& hooks)
{
    int ticks = 0;
    // The tick that ends the rise is counted too. The bound of 1000 stops the loop if the end is
    // never reported.
    for (SlideStep step; !step.riseDone && ticks < 1000; ++ticks)
        step = slide.Tick(hooks);
    return ticks;
}

} // namespace

TEST(SlideMachine, RisesFivePixelsATickToExactlyItsHeight)
{
    // 120 / 5 is 24 ticks. For 103, 20 ticks give 100 and one more adds only the remaining 3; a
    // height of 4 is reached in one short step.
    const struct {
        int height;
        int ticks;
    } cases[] = {{120, 24}, {103, 21}, {4, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        SlideHookFlags hooks;
        SlideMachine slide;
        slide.Start(kLine, c.height);
        EXPECT_EQ(Rise(slide, hooks), c.ticks);
        EXPECT_EQ(slide.Top(), kLine - c.height);
        EXPECT_EQ(slide.Visible(), c.height);
        EXPECT_TRUE(slide.Holding());
        EXPECT_FALSE(slide.Tick(hooks).move); // the slide timer is off while holding
    }
}

TEST(SlideMachine, CloseTurnsRoundAndEndsTheHold)
{
    SlideHookFlags hooks;
    SlideMachine slide;
    slide.Start(kLine, 120);
    for (int i = 0; i < 5; ++i)
        slide.Tick(hooks);
    EXPECT_EQ(slide.Visible(), 25);
    // Closing during the rise reverses from the current height: 25 falls to 20 instead of first
    // going up to 120.
    slide.Close();
    EXPECT_TRUE(slide.Tick(hooks).move);
    EXPECT_EQ(slide.Visible(), 20);

    SlideMachine held;
    held.Start(kLine, 120);
    Rise(held, hooks);
    held.Close();
    EXPECT_FALSE(held.Holding());
    // Starts at 1 because the tick that reports the end leaves the loop without being counted.
    int ticks = 1;
    while (!held.Tick(hooks).destroy)
        ++ticks;
    EXPECT_EQ(ticks, 24);
}

TEST(SlideMachine, ProcessHooksRunOnceWhateverThePopup)
{
    // Declared outside the loop, so the second popup finds the flags already used and its hooks
    // stay silent.
    SlideHookFlags hooks;
    int riseHalf = 0, fallTwoThirds = 0, fallHalf = 0, riseDone = 0;
    int riseHalfAt = -1, fallTwoThirdsAt = -1, fallHalfAt = -1;
    for (int popup = 0; popup < 2; ++popup) {
        SlideMachine slide;
        slide.Start(kLine, 120);
        for (bool gone = false; !gone;) {
            const SlideStep step = slide.Tick(hooks);
            // The incremented count is never 0, so the condition counts the event and lets its
            // height be recorded in one go.
            if (step.riseHalf && ++riseHalf)
                riseHalfAt = slide.Visible();
            if (step.fallTwoThirds && ++fallTwoThirds)
                fallTwoThirdsAt = slide.Visible();
            if (step.fallHalf && ++fallHalf)
                fallHalfAt = slide.Visible();
            if (step.riseDone) {
                ++riseDone;
                // The rise ends in holding, where ticks do nothing; without this call the loop
                // would not finish.
                slide.Close(); // the hold time ran out
            }
            gone = step.destroy;
        }
    }
    EXPECT_EQ(riseDone, 2); // once per popup
    EXPECT_EQ(riseHalf, 1);
    EXPECT_EQ(fallTwoThirds, 1);
    EXPECT_EQ(fallHalf, 1);
    // Heights are out of 120: half is 60 and two thirds is 80.
    EXPECT_EQ(riseHalfAt, 60);
    EXPECT_EQ(fallTwoThirdsAt, 80);
    EXPECT_EQ(fallHalfAt, 60);
}
