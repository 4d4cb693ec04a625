#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "client/CardLayout.h"
#include "platform/gui/GdiTypes.h"

// The table view's decisions without pixels: the turn clock's tick, the automatic play, the
// throttled reports, the play road after a reply, the play button and the controls' layout.
namespace client
{

constexpr int kCentrePos = 4; // the turn clock's place at the table centre (exposure time)

// The turn clock as the seat panel keeps it, and what one tick of the one-second timer does.
struct ClockState {
    bool running = false;
    int seconds = 0;
    int turnPos = 0;
    bool sound = false;
    bool autoMode = false;
};
struct TickOutcome {
    bool counted = false; // the clock went down by one
    int sound = 0;        // 29000 + seconds, 0 for none
    bool autoPlay = false;
};
TickOutcome TurnClockTick(ClockState& clock, int turnSeconds, bool noHall);

// What AutoPlay does once it runs. The exposure phase holds whenever the centre clock counts.
enum class AutoAction { kNone, kExposeTimer, kStalledTimer, kPlayOwn };
struct AutoInput {
    bool lookingOn = false;
    bool noHall = false;
    bool gameRunning = false;
    bool exposePhase = false;
    int turnPos = 0;
};
AutoAction DecideAutoPlay(const AutoInput& in);

// The shared last-report time of the stalled-seat report and the exposure time-out; seconds come
// from the injected clock so tests can move time.
class ReportThrottle
{
public:
    using Clock = std::function<std::int64_t()>;
    explicit ReportThrottle(Clock now);
    // True when `gap` seconds passed since the last report (always the first time, which starts
    // the count). Due() does not mark; Mark() records now.
    bool Due(int gapSeconds);
    void Mark();
    void Reset() { m_last = 0; }

private:
    Clock m_now;
    std::int64_t m_last = 0;
};
// The stalled seat's chair for a turn position; -1 for the centre and anything off the table.
int StalledChair(int ownChair, int turnPos);

// The road after one play request. The sender's result decides acceptance; a refusal with cards
// is replaced once, and anything further brings the table back in step with the server.
enum class PlayStep { kAccepted, kReplace, kResync };
PlayStep NextPlayStep(bool accepted, const CardList& replaced, int replacements);
// The server's first card is swapped for the last plain card of the selection when it names an
// exposed special card (the server's choice of it would be refused again).
CardList AdjustReplacement(const CardList& replaced, const CardList& selection,
                           const std::function<bool(int card)>& isExposedSpecial);

// The play button: shown, and enabled only while shown and the selection may be played.
struct ButtonState {
    bool visible = false;
    bool enabled = false;
};
ButtonState PlayButtonState(bool lookingOn, bool show, bool resultVisible, bool playAllowed);

// The table's controls at a client of w x h.
enum TableControl {
    kCtlStart,
    kCtlPlay,
    kCtlBury,
    kCtlKitty,
    kCtlAskSee,
    kCtlLastTrick,
    kCtlPoints,
    kCtlAutoPlay,
    kCtlCallBigJoker,
    kCtlCallSmallJoker,
    kCtlCallSpades,
    kCtlCallHearts,
    kCtlCallClubs,
    kCtlCallDiamonds,
    kTableControls
};
using TableLayout = std::array<RECT, kTableControls>;
TableLayout LayOutTable(int w, int h, bool smallScreen);

} // namespace client
