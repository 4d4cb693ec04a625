/*
 * Turns plain values of the table's state into decisions for the view to carry out, without
 * drawing or sending anything itself. Only the clock handed to TurnClockTick and the report time
 * inside ReportThrottle change from call to call.
 */
#include "client/TableViewLogic.h"

#include <utility>

#include "client/TableBase.h"
#include "rules/CardRules.h"

namespace client
{

namespace
{

constexpr int kOwn = 3;
constexpr int kCountdownSound = 29000;
constexpr int kCountdownFrom = 7;
constexpr int kAutoModeLead = 2; // auto mode plays once the clock is this far below the turn time

bool IsSpecial(int card)
{
    return CCardRules::ExposureIndex(card) >= 0;
}

} // namespace

TickOutcome TurnClockTick(ClockState& clock, int turnSeconds, bool noHall)
{
    TickOutcome out;
    // A clock at zero no longer counts, so the tick from 1 to 0 asks for automatic play once and
    // later ticks do nothing.
    if (noHall || !clock.running || clock.seconds <= 0)
        return out;
    --clock.seconds;
    out.counted = true;
    // The tick from 8 to 7 is silent; from 7 to 6 it gives 29006, and so on down to 29000 at zero.
    if (clock.sound && clock.seconds < kCountdownFrom && clock.turnPos == kOwn)
        out.sound = kCountdownSound + clock.seconds;
    // With a turn time of 30, auto mode plays at 27, on the third tick.
    out.autoPlay =
        clock.seconds == 0 || (clock.autoMode && clock.seconds < turnSeconds - kAutoModeLead);
    return out;
}

AutoAction DecideAutoPlay(const AutoInput& in)
{
    if (in.lookingOn || in.noHall || !in.gameRunning)
        return AutoAction::kNone;
    // The centre must be tested before the own seat, or its position 4 would pass for a stalled
    // player.
    if (in.exposePhase || in.turnPos == kCentrePos)
        return AutoAction::kExposeTimer;
    if (in.turnPos != kOwn)
        return AutoAction::kStalledTimer;
    return AutoAction::kPlayOwn;
}

ReportThrottle::ReportThrottle(Clock now)
    : m_now(std::move(now))
{
}

bool ReportThrottle::Due(int gapSeconds)
{
    const std::int64_t now = m_now();
    // Zero stands for no report yet. The first call records the time itself, so a second call is
    // measured from it even without Mark().
    if (m_last == 0) {
        m_last = now;
        return true;
    }
    return now - m_last >= gapSeconds;
}

void ReportThrottle::Mark()
{
    m_last = m_now();
}

int StalledChair(int ownChair, int turnPos)
{
    if (ownChair < 0 || ownChair > 3 || turnPos < 0 || turnPos >= kOwn)
        return -1;
    // Own chair 2 and turn position 1 give (2 + 1 + 1) % 4 = chair 0.
    return (ownChair + turnPos + 1) % 4;
}

PlayStep NextPlayStep(bool accepted, const CardList& replaced, int replacements)
{
    if (accepted)
        return PlayStep::kAccepted;
    if (CountCards(replaced) == 0 || replacements >= 1)
        return PlayStep::kResync;
    return PlayStep::kReplace;
}

CardList AdjustReplacement(const CardList& replaced, const CardList& selection,
                           const std::function<bool(int card)>& isExposedSpecial)
{
    CardList out = replaced;
    if (!IsSpecial(out[0]) || !isExposedSpecial(out[0]))
        return out;
    // The search runs from the last slot; without a plain card the server's choice stays.
    for (int i = kHandSlots - 1; i >= 0; --i) {
        const int card = selection[i];
        if (card != -1 && !(IsSpecial(card) && isExposedSpecial(card))) {
            out[0] = card;
            break;
        }
    }
    return out;
}

ButtonState PlayButtonState(bool lookingOn, bool show, bool resultVisible, bool playAllowed)
{
    ButtonState s;
    s.visible = !lookingOn && show && !resultVisible;
    s.enabled = s.visible && playAllowed;
    return s;
}

TableLayout LayOutTable(int w, int h, bool smallScreen)
{
    TableLayout r{};
    r[kCtlStart] = MakeRect(w / 2 - 40, h - 184, 76, 30);
    r[kCtlPlay] = r[kCtlStart];
    r[kCtlBury] = MakeRect(w / 2 - 40, h - 184, 80, 30);
    r[kCtlKitty] = MakeRect(0, h - 24, 50, 24);
    r[kCtlAskSee] = MakeRect(0, h - 24, 75, 23);
    // The bottom-right corner, right to left: last trick, auto play, points (beside auto play
    // rather than under it, still below the own hand). A button that would reach the own plate
    // stands above the last-trick button instead, right of the own hand.
    const int plateRight = w / 2 + CTableBase::kPlateLength / 2;
    int stacked = 0;
    // If only the last-trick button fits the row, auto play goes to h - 48 and points to h - 72.
    int next = w - 50;
    for (const int id : {kCtlLastTrick, kCtlAutoPlay, kCtlPoints}) {
        if (next >= plateRight) {
            r[id] = MakeRect(next, h - 24, 50, 24);
            next -= 50;
        } else {
            r[id] = MakeRect(w - 50, h - 24 * (2 + stacked++), 50, 24);
        }
    }
    const int s = smallScreen ? 24 : 28;
    const int y = smallScreen ? h - 160 : h - 182;
    const int g = smallScreen ? 110 : 140;
    const int steps[] = {5, 4, 3, 2, 1, 0};
    // Relies on the six call controls being consecutive in TableControl. At 28 pixels they start
    // from w - 290 to w - 140.
    for (int i = 0; i < 6; ++i)
        r[kCtlCallBigJoker + i] = MakeRect(w - steps[i] * (s + 2) - g, y, s, s);
    return r;
}

} // namespace client
