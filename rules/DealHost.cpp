/*
 * Runs a deal on top of the rules object, from seating through exposure and play to closing. Seat
 * comes first, then Start; FinishExposure opens the play, Play or AutoPlay is repeated for the
 * current chair, and Close settles. m_over, set by the play that ends the deal, makes Play refuse
 * more cards until Start or Close clears it. RunAutoDeal takes the same path from Start on with
 * automatic plays.
 */
#include "rules/DealHost.h"

#include <algorithm>
#include <memory>

#include "platform/core/ByteIo.h"

namespace rules
{

bool DealHost::Seat(int chair, const UserRecord& user, int optionWord)
{
    if (!m_rules.IsValidChair(chair) || user.userId == 0)
        return false;
    // SeatPlayer gets just the id, so the user has to be added to the rules beforehand.
    m_rules.AddUser(std::make_unique<UserRecord>(user));
    if (!m_rules.SeatPlayer(chair, user.userId))
        return false;
    m_rules.SetChairOption(chair, optionWord);
    return true;
}

int DealHost::Start(const StartParams& start, int& chair)
{
    m_over = false;
    chair = -1;
    return m_rules.StartGame(chair, start);
}

// Validates before it reads or changes anything. The chair is at byte 12, the four cards are at 16
// to 31 and the count is at 36.
bool DealHost::Expose(RecordIn request)
{
    if (!m_rules.ValidateExposure(request))
        return false;
    plat::ByteReader r(request);
    std::int32_t chair = -1;
    std::int32_t count = 0;
    std::int32_t cards[4];
    r.Skip(12);
    r.ReadI32(chair);
    for (std::int32_t& card : cards)
        r.ReadI32(card);
    r.Skip(4);
    r.ReadI32(count);
    for (int i = 0; i < count; ++i)
        m_rules.SetExposure(CCardRules::ExposureIndex(cards[i]), kExposed, chair);
    return true;
}

// Builds the 40-byte layout that the other form reads, so both pass the same validation. Two cards
// give a count of 2 and -1 in the last two places.
bool DealHost::Expose(int chair, std::span<const std::int32_t> cards)
{
    if (cards.empty() || cards.size() > 4)
        return false;
    Bytes request;
    plat::ByteWriter w(request);
    w.WriteZeros(12);
    w.WriteI32(chair);
    for (std::size_t i = 0; i < 4; ++i)
        w.WriteI32(i < cards.size() ? cards[i] : -1);
    w.WriteI32(0);
    w.WriteI32(static_cast<std::int32_t>(cards.size()));
    return Expose(request);
}

void DealHost::FinishExposure()
{
    if (!InExposurePhase())
        return;
    // Undecided entries are declined before the phase changes; decisions already made stay.
    for (int index = 0; index < 4; ++index)
        if (m_rules.ExposureState(index) == kExposureUndecided)
            m_rules.SetExposure(index, kExposureDeclined, -1);
    m_rules.EnterPlayPhase();
    // The first leader's turn starts with the play, not with the deal.
    m_rules.RestartTurnTimer();
}

PlayOutcome DealHost::Play(int chair, std::span<const std::int32_t> cards)
{
    PlayOutcome outcome;
    outcome.chair = chair;
    if (m_over || chair != m_rules.GetCurrentChair() || !(m_rules.StateFlags() & kStatePlaying) ||
        cards.size() > kListSize) {
        outcome.status = PlayStatus::kNotAllowed;
        return outcome;
    }

    std::int32_t selection[kListSize];
    // The calls below take the full list length, so the tail must be empty slots.
    FillMinusOne(selection, kListSize);
    std::copy(cards.begin(), cards.end(), selection);
    if (!m_rules.ChairHoldsCards(chair, selection, kListSize))
        return outcome;

    std::int32_t played[kListSize];
    const int check =
        m_rules.CheckPlay(chair, selection, CountNonNegative(selection, kListSize), 0, played);
    if (check == 0)
        return outcome;
    // On -1, played already holds the forced cards that CheckPlay wrote; otherwise the selection
    // itself is played.
    outcome.status = check == -1 ? PlayStatus::kForced : PlayStatus::kAccepted;
    if (check != -1)
        std::copy_n(selection, kListSize, played);

    const int trump = m_rules.TrumpSuit();
    const int level = m_rules.LevelRank();
    outcome.type = m_rules.PlayType(played, kListSize, trump, level);
    std::copy_n(played, kListSize, outcome.cards.begin());

    // Removal and recording come before the trick and deal-end checks, which would otherwise judge
    // a state without this play. The turn advances after them.
    m_rules.RemovePlayedCards(chair, played);
    m_rules.RecordPlay(chair, played, outcome.type);
    outcome.trickComplete = m_rules.TrickPoints(chair, played, 0) != 0;
    m_rules.UpdatePlayFlags();
    outcome.resultFlags = m_rules.CheckDealEnd(chair);
    outcome.nextChair = m_rules.AdvanceTurn();
    m_over = (outcome.resultFlags & kResultOver) != 0;
    return outcome;
}

PlayOutcome DealHost::AutoPlay(int chair)
{
    std::int32_t cards[kListSize];
    std::int32_t type = 0;
    std::int32_t count = 0;
    m_rules.MakeAutoPlay(chair, cards, type, count);
    // Holding the count to 0..64 keeps the span inside the array. The type is not passed on, since
    // Play works it out again.
    const auto n = static_cast<std::size_t>(std::clamp(count, 0, kListSize));
    // MakeAutoPlay writes its choice at the front of the list.
    return Play(chair, std::span<const std::int32_t>(cards, n));
}

int DealHost::Close(GameResultRecord& result, LevelTitleMap titles, bool voidDeal)
{
    m_rules.CloseGame(result, 0, 0, voidDeal, titles);
    // Written after CloseGame, so EndGame gets the result with its settlement and titles in place.
    const Bytes bytes = result.Write();
    m_rules.EndGame(bytes, 0);
    m_over = false;
    return 1;
}

int DealHost::RunAutoDeal(const StartParams& start, GameResultRecord& result, LevelTitleMap titles)
{
    int chair = -1;
    const int code = Start(start, chair);
    if (code != START_OK)
        return code;
    FinishExposure();
    // Every chair holds 13 cards: a deal has at most 52 plays, so the bound only guards a fault.
    for (int plays = 0; !m_over && plays < 52; ++plays)
        if (AutoPlay(m_rules.GetCurrentChair()).status != PlayStatus::kAccepted)
            break;
    // Runs however the loop stopped, so the code returned tells that the deal started, not that it
    // was played out.
    Close(result, titles);
    return code;
}

} // namespace rules
