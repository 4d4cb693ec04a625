#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "rules/CardRules.h"

namespace rules
{

enum class PlayStatus {
    kAccepted,  // the chair's cards were played as sent
    kForced,    // a beaten throw: the forced cards were played instead
    kRefused,   // against the rules; nothing changed
    kNotAllowed // not the chair's turn, not playing, or the deal is over
};

// What one play did, for the host's notifications.
struct PlayOutcome {
    PlayStatus status = PlayStatus::kRefused;
    int chair = -1;
    int type = 0;
    std::array<std::int32_t, kListSize> cards{}; // as played, -1 padded
    bool trickComplete = false;
    int nextChair = -1; // to act next (the trick's winner once it is complete)
    int resultFlags = 0;
};

// Runs deals on one rules object in the order every host must keep: the server's table and the
// tests share it, so the engine is always driven the same way.
class DealHost
{
public:
    explicit DealHost(CCardRules& rules)
        : m_rules(rules)
    {
    }

    // Seats a copy of the user at the chair with its chair option word.
    bool Seat(int chair, const UserRecord& user, int optionWord);
    // StartGame; the result is the engine's start code (1 or a negative START_ value).
    int Start(const StartParams& start, int& chair);
    bool InExposurePhase() const { return (m_rules.StateFlags() & kStateKitty) != 0; }
    // An exposure request body as a client sends it: chair at 12, cards from 16, count at 36.
    // Valid requests mark their cards exposed by that chair.
    bool Expose(RecordIn request);
    bool Expose(int chair, std::span<const std::int32_t> cards);
    // Ends the exposure phase: every card still undecided counts as not exposed.
    void FinishExposure();
    // One play: checks turn and ownership, the rules' check, then removes, records, scores the
    // trick, updates the flags, checks the deal's end and moves the turn.
    PlayOutcome Play(int chair, std::span<const std::int32_t> cards);
    // The engine's own choice for the chair (its time-out play).
    PlayOutcome AutoPlay(int chair);
    bool DealOver() const { return m_over; }
    // Fills and settles the result (void with the flag), applies it and ends the deal.
    int Close(GameResultRecord& result, LevelTitleMap titles, bool voidDeal = false);
    // A whole deal of automatic plays without exposures, closed and settled; the start code.
    int RunAutoDeal(const StartParams& start, GameResultRecord& result, LevelTitleMap titles);

private:
    CCardRules& m_rules;
    bool m_over = false;
};

} // namespace rules
