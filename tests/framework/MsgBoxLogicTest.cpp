/*
 * Checks the decisions of the message box without opening a window: which icon a style number
 * gives, when the count-down answers, and where the parts stand. The measuring functions turn a
 * text size into extra height and width, and GrowMsgBoxLayout applies such extras to the base
 * layout. Expected values are taken relative to the base layout, so a change of its sizes does not
 * break these tests.
 */
#include "framework/MsgBoxLogic.h"

#include <gtest/gtest.h>

using fw::MsgBoxAnswer;
using fw::MsgBoxIcon;

TEST(MsgBoxStyle, PicksTheIconAndWhetherCancelIsAllowed)
{
    struct Case {
        int style;
        MsgBoxIcon icon;
        bool cancel;
    };
    // Styles are matched as whole numbers, not as bits: 65 gives the information icon but 64 gives
    // none. Values outside the known ones have no icon and allow cancel.
    const Case cases[] = {
        {0, MsgBoxIcon::Information, false}, {16, MsgBoxIcon::Stop, false},
        {33, MsgBoxIcon::Question, true},    {48, MsgBoxIcon::Exclamation, false},
        {65, MsgBoxIcon::Information, true}, {1, MsgBoxIcon::None, true},
        {64, MsgBoxIcon::None, true},        {-1, MsgBoxIcon::None, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        EXPECT_EQ(fw::StyleIcon(c.style), c.icon);
        EXPECT_EQ(fw::StyleAllowsCancel(c.style), c.cancel);
    }
}

// The tick that brings the count to zero gives the answer, so a box of 5 shows 4, 3, 2, 1 and
// answers on the fifth tick. The argument chooses between Cancel (true) and Ok (false).
TEST(MsgBoxCountdown, AnswersOnTheLastSecondAndNeverShowsZero)
{
    fw::MsgBoxCountdown question(5);
    for (int shown : {4, 3, 2, 1}) {
        EXPECT_EQ(question.Tick(true), std::nullopt);
        EXPECT_EQ(question.Seconds(), shown);
    }
    EXPECT_EQ(question.Tick(true), MsgBoxAnswer::Cancel);
    EXPECT_EQ(question.Seconds(), 0);

    fw::MsgBoxCountdown notice(1);
    EXPECT_EQ(notice.Tick(false), MsgBoxAnswer::Ok);
}

// The answer comes only on reaching zero from above. A count that starts at 0 goes to -1 at once
// and stands at -100 after 100 ticks.
TEST(MsgBoxCountdown, FromZeroOrLessItCountsOnWithoutAnswering)
{
    fw::MsgBoxCountdown box(0);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(box.Tick(true), std::nullopt);
    EXPECT_EQ(box.Seconds(), -100);
}

// The arguments are the text height, the extra height and the extra width. If either extra is
// given, the text is not measured: with an extra width of 20 the 14 missing pixels are ignored.
TEST(MsgBoxLayout, ATallerTextGrowsTheBoxOnlyWithoutExtraSizes)
{
    const int room = fw::BaseMsgBoxLayout().text.Height();
    EXPECT_EQ(fw::MeasureExtraHeight(room - 5, 0, 0), 0);
    EXPECT_EQ(fw::MeasureExtraHeight(room + 14, 0, 0), 14);
    EXPECT_EQ(fw::MeasureExtraHeight(room + 14, 16, 0), 16);
    EXPECT_EQ(fw::MeasureExtraHeight(room + 14, 0, 20), 0);
}

// The last argument is the width still free on the screen. It caps the growth, 215 to 100, and a
// negative value counts as no room.
TEST(MsgBoxLayout, AWiderTextGrowsTheBoxAsFarAsTheScreenAllows)
{
    const int room = fw::BaseMsgBoxLayout().text.Width();
    EXPECT_EQ(fw::MeasureExtraWidth(room, 0, 0, 1000), 0);
    EXPECT_EQ(fw::MeasureExtraWidth(room + 215, 0, 0, 1000), 215);
    EXPECT_EQ(fw::MeasureExtraWidth(room + 215, 0, 0, 100), 100);
    EXPECT_EQ(fw::MeasureExtraWidth(room + 215, 0, 0, -5), 0);
    // Sizes the caller gives win, as for the height.
    EXPECT_EQ(fw::MeasureExtraWidth(room + 215, 16, 0, 1000), 0);
    EXPECT_EQ(fw::MeasureExtraWidth(room + 215, 0, 20, 1000), 20);
}

TEST(MsgBoxLayout, GrowingMovesTheButtonsAndTheCountdown)
{
    const fw::MsgBoxLayout base = fw::BaseMsgBoxLayout();
    // The extra height comes before the extra width: 16 down, 30 across.
    const fw::MsgBoxLayout grown = fw::GrowMsgBoxLayout(base, 16, 30, false);
    EXPECT_EQ(grown.client, (SIZE{base.client.cx + 30, base.client.cy + 16}));
    EXPECT_EQ(grown.text,
              (RECT{base.text.left, base.text.top, base.text.right + 30, base.text.bottom + 16}));
    EXPECT_EQ(grown.icon, base.icon);
    for (auto part :
         {&fw::MsgBoxLayout::ok, &fw::MsgBoxLayout::cancel, &fw::MsgBoxLayout::countdown}) {
        EXPECT_EQ((grown.*part).left, (base.*part).left + 30);
        EXPECT_EQ((grown.*part).top, (base.*part).top + 16);
        EXPECT_EQ((grown.*part).Width(), (base.*part).Width());
    }
}

TEST(MsgBoxLayout, WithCancelHiddenOkStandsInTheMiddle)
{
    const fw::MsgBoxLayout base = fw::BaseMsgBoxLayout();
    const fw::MsgBoxLayout layout = fw::GrowMsgBoxLayout(base, 0, 0, true);
    EXPECT_EQ(layout.ok.top, base.ok.top);
    // The gap left of the button is compared with the gap right of it; one pixel of difference is
    // allowed for an odd width.
    EXPECT_LE(std::abs(layout.ok.left - (layout.client.cx - layout.ok.right)), 1);
}
