/*
 * Tests the table view's decisions as plain functions on values, with no window and no real clock.
 * The clock tests step a local ClockState through RunClock and compare the sounds and automatic
 * plays it gathered; the later tests give a function its inputs and compare the answer. Time
 * reaches ReportThrottle through a callback, so a test moves it by hand. Seat positions run from 0
 * to 3 with the own seat at 3, and kCentrePos stands for the clock in the middle.
 */
#include "client/TableViewLogic.h"

#include <vector>

#include <gtest/gtest.h>

#include "tests/client/CardLists.h"

namespace
{

using namespace client;

// A turn of `turn` seconds at `pos`, ticked until the clock stops or plays.
struct TickRun {
    std::vector<int> sounds;
    std::vector<int> autoPlaysAt; // clock values when the automatic play came
};
TickRun RunClock(int pos, int turn, bool autoMode, int ticks)
{
    ClockState c{true, turn, pos, true, autoMode};
    TickRun run;
    // The ticks go on past zero when `ticks` exceeds `turn`, which lets a test see that nothing
    // happens twice.
    for (int i = 0; i < ticks; ++i) {
        const TickOutcome t = TurnClockTick(c, turn, false);
        if (t.sound)
            run.sounds.push_back(t.sound);
        // The clock is read after the tick has changed it, so a play on the tick from 13 to 12 is
        // recorded as 12.
        if (t.autoPlay)
            run.autoPlaysAt.push_back(c.seconds);
    }
    return run;
}

TEST(TurnClockTick, OwnTurnCountsDownWithSoundsAndPlaysOnceAtZero)
{
    // Fifteen ticks bring 15 down to 0; the other five must add neither a sound nor a play.
    const TickRun run = RunClock(3, 15, false, 20);
    EXPECT_EQ(run.sounds, (std::vector<int>{29006, 29005, 29004, 29003, 29002, 29001, 29000}));
    EXPECT_EQ(run.autoPlaysAt, std::vector<int>{0}); // a late tick at 0 plays no second time
}

TEST(TurnClockTick, AutoModePlaysOnTheThirdTick)
{
    const TickRun run = RunClock(3, 15, true, 3);
    EXPECT_EQ(run.autoPlaysAt, std::vector<int>{12});
}

TEST(TurnClockTick, OtherSeatsAndTheCentreCountSilently)
{
    // Running out is reported for these positions too; whose play it leads to is for
    // DecideAutoPlay to settle.
    for (const int pos : {0, 1, 2, kCentrePos}) {
        SCOPED_TRACE(pos);
        const TickRun run = RunClock(pos, 15, false, 15);
        EXPECT_TRUE(run.sounds.empty());
        EXPECT_EQ(run.autoPlaysAt, std::vector<int>{0});
    }
}

TEST(TurnClockTick, StoppedClockOrNoHallDoesNothing)
{
    ClockState stopped{false, 10, 3, true, false};
    EXPECT_FALSE(TurnClockTick(stopped, 15, false).counted);
    EXPECT_EQ(stopped.seconds, 10);
    ClockState running{true, 10, 3, true, false};
    // The last argument says that there is no hall, which holds even a running clock.
    EXPECT_FALSE(TurnClockTick(running, 15, true).counted);
}

TEST(DecideAutoPlay, ExposureTimeNeverReportsAStalledSeat)
{
    struct Case {
        const char* name;
        // In order: looking on, no hall, game running, exposure time, clock position. The first
        // three rows stop everything although the clock is at the own seat.
        AutoInput in;
        AutoAction want;
    } cases[] = {
        {"looker-on", {true, false, true, false, 3}, AutoAction::kNone},
        {"no hall", {false, true, true, false, 3}, AutoAction::kNone},
        {"no game", {false, false, false, false, 3}, AutoAction::kNone},
        {"exposure flag", {false, false, true, true, 0}, AutoAction::kExposeTimer},
        // A restored deal in the exposure time has only the centre clock to show it.
        {"centre clock", {false, false, true, false, kCentrePos}, AutoAction::kExposeTimer},
        {"left seat", {false, false, true, false, 0}, AutoAction::kStalledTimer},
        {"own seat", {false, false, true, false, 3}, AutoAction::kPlayOwn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecideAutoPlay(c.in), c.want);
    }
    // The centre belongs to no chair. For seats the results fit (own chair + position + 1) modulo
    // 4, so chair 2 with position 1 wraps round to 0.
    EXPECT_EQ(StalledChair(2, kCentrePos), -1);
    EXPECT_EQ(StalledChair(2, 0), 3); // the left seat plays after the own chair
    EXPECT_EQ(StalledChair(2, 1), 0);
    EXPECT_EQ(StalledChair(-1, 0), -1);
}

TEST(ReportThrottle, FirstReportAtOnceThenAfterTheGap)
{
    std::int64_t now = 5000;
    // The throttle reads `now` by reference, so `now` has to outlive it.
    ReportThrottle t([&] { return now; });
    EXPECT_TRUE(t.Due(4));
    t.Mark();
    now += 3;
    // Only Mark starts the gap: 5003 is 3 after the mark at 5000 and too early, while 5004 is
    // exactly 4 and already due.
    EXPECT_FALSE(t.Due(4));
    now += 1;
    EXPECT_TRUE(t.Due(4));
    t.Mark();
    now += 1;
    EXPECT_TRUE(t.Due(1)); // the exposure time-out's shorter gap on the same time
}

TEST(NextPlayStep, OneReplacementThenBackInStep)
{
    const CardList none = cardtest::List({});
    const CardList some = cardtest::List({8});
    EXPECT_EQ(NextPlayStep(true, none, 0), PlayStep::kAccepted);
    // Acceptance is the reply's, whatever cards came with it.
    EXPECT_EQ(NextPlayStep(true, some, 1), PlayStep::kAccepted);
    EXPECT_EQ(NextPlayStep(false, some, 0), PlayStep::kReplace);
    // The last argument counts the replacements already made; after one, a further refusal fetches
    // the table again even if it brings cards.
    EXPECT_EQ(NextPlayStep(false, some, 1), PlayStep::kResync);
    EXPECT_EQ(NextPlayStep(false, none, 0), PlayStep::kResync);
}

TEST(AdjustReplacement, ExposedQueenGivesWayToTheLastPlainSelectedCard)
{
    const CardList selection = cardtest::List({8});
    // Only the queen of spades, 49, counts as exposed here, so the jack of diamonds, 9, is special
    // but unexposed.
    auto exposed = [](int card) { return card == 49; };
    EXPECT_EQ(AdjustReplacement(cardtest::List({49}), selection, exposed)[0], 8);
    // An unexposed special card, or no plain card to take its place, stays.
    EXPECT_EQ(AdjustReplacement(cardtest::List({9}), selection, exposed)[0], 9);
    EXPECT_EQ(AdjustReplacement(cardtest::List({49}), cardtest::List({49}), exposed)[0], 49);
}

TEST(PlayButtonState, TruthTable)
{
    struct Case {
        bool lookingOn, show, result, allowed;
        ButtonState want;
    } cases[] = {
        {false, true, false, true, {true, true}},    {false, true, false, false, {true, false}},
        {false, false, false, true, {false, false}}, {true, true, false, true, {false, false}},
        {false, true, true, true, {false, false}},
    };
    // A hidden button is also disabled, even when the play is allowed.
    for (const Case& c : cases) {
        const ButtonState s = PlayButtonState(c.lookingOn, c.show, c.result, c.allowed);
        EXPECT_EQ(s.visible, c.want.visible);
        EXPECT_EQ(s.enabled, c.want.enabled);
    }
}

TEST(LayOutTable, ButtonsAt1024x768AndOnASmallScreen)
{
    const TableLayout big = LayOutTable(1024, 768, false);
    EXPECT_EQ(big[kCtlPlay], MakeRect(472, 584, 76, 30));
    // Bury and play share one spot, as do kitty and ask-see, so each pair relies on not being
    // shown together.
    EXPECT_EQ(big[kCtlBury], MakeRect(472, 584, 80, 30));
    EXPECT_EQ(big[kCtlKitty], MakeRect(0, 744, 50, 24));
    EXPECT_EQ(big[kCtlAskSee], MakeRect(0, 744, 75, 23));
    EXPECT_EQ(big[kCtlLastTrick], MakeRect(974, 744, 50, 24));
    EXPECT_EQ(big[kCtlAutoPlay], MakeRect(924, 744, 50, 24));
    EXPECT_EQ(big[kCtlPoints], MakeRect(874, 744, 50, 24));
    EXPECT_EQ(big[kCtlCallBigJoker], MakeRect(1024 - 150 - 140, 586, 28, 28));
    EXPECT_EQ(big[kCtlCallDiamonds], MakeRect(1024 - 140, 586, 28, 28));
    const TableLayout small = LayOutTable(800, 600, true);
    EXPECT_EQ(small[kCtlCallBigJoker], MakeRect(800 - 130 - 110, 440, 24, 24));
    // The step is 26 for buttons 24 wide; five such steps make the 130 between the big joker and
    // diamonds.
    EXPECT_EQ(small[kCtlCallSmallJoker].left - small[kCtlCallBigJoker].left, 26);
    EXPECT_EQ(small[kCtlCallDiamonds], MakeRect(800 - 110, 440, 24, 24));
}

TEST(LayOutTable, CornerButtonsKeepOffTheOwnPlateOfANarrowTable)
{
    // 597: a table at 800x600; 437 at 640x480; 397 in a window 600 wide.
    for (const int w : {597, 437, 397, 300}) {
        SCOPED_TRACE(w);
        const TableLayout t = LayOutTable(w, 460, true);
        // At width 437 the plate covers 103 to 333. Three buttons in one row would put the points
        // button at 287 to 337, across the plate's end.
        const RECT plate = MakeRect(w / 2 - 115, 460 - 24, 230, 24);
        for (const int id : {kCtlLastTrick, kCtlAutoPlay, kCtlPoints}) {
            EXPECT_FALSE(RectsMeet(t[id], plate)) << id;
            EXPECT_GE(t[id].left, 0) << id;
            for (const int other : {kCtlLastTrick, kCtlAutoPlay, kCtlPoints})
                EXPECT_TRUE(other == id || !RectsMeet(t[id], t[other])) << id << " " << other;
        }
    }
    // So the points button moves up one row of 24 and starts again at the right edge.
    EXPECT_EQ(LayOutTable(437, 460, true)[kCtlPoints], MakeRect(437 - 50, 460 - 48, 50, 24));
}

} // namespace
