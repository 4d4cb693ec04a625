/*
 * Carries a deal through trump calling, the kitty, the tricks and the level changes that follow.
 * Calls and passes gather in ValidateTrumpCall until CloseTrumpCalling fixes trump and banker and
 * hands over the kitty, and FinishKitty then opens play. For each play RecordPlay, TrickPoints and
 * AdvanceTurn share m_playsMade and have to run in that order, because AdvanceTurn resets the
 * count and the winner that TrickPoints reads. After the deal the attackers' points decide the
 * level steps, and EndGame stores trump and rank for the next game.
 */
#include "rules/TrickLogic.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/ByteIo.h"
#include "platform/core/Tick.h"
#include "rules/LogSink.h"

using namespace rules;

namespace
{

// Trump-calling options of the rule option bits.
constexpr int kCallJokers = 1;
// Lets an equal number of cards, two or more, in a higher suit overcall.
constexpr int kCallHigherSuit = 2;
constexpr int kCallCounterSelf = 4;
constexpr int kCallReinforce = 8;
// Makes the first call final, for its caller as well.
constexpr int kCallNoCounter = 0x10;

constexpr const char* kLogNoCounter = " 不允许补叫或反主，叫主失败。 chair %ld call main failed.";
constexpr const char* kLogCounterFailed = " 反叫或者补叫失败。 chair %ld call main failed.";
constexpr const char* kLogNoReinforce = " 不允许补叫，补叫失败。 chair %ld call main failed.";
constexpr const char* kLogNoSelfCounter = " 不允许反自己，反叫失败。 chair %ld call main failed.";

} // namespace

CTrickLogic::CTrickLogic(const RulesParams& params)
    : CCardLogic(params)
{
    CTrickLogic::ResetState(true);
}

CTrickLogic::~CTrickLogic()
{
    CTrickLogic::ResetState(true);
}

void CTrickLogic::Log(const char* text, int chair) const
{
    if (!m_log)
        return;
    char line[160];
    std::snprintf(line, sizeof line, text, static_cast<long>(chair));
    m_log->Write(line);
}

// A width outside the table gives 0, and FindTractor forms no run for a minimum of 0.
int CTrickLogic::MinGroups(int width) const
{
    return width >= 0 && width < 16 ? m_params.minGroups[static_cast<std::size_t>(width)] : 0;
}

// A full reset also clears what lasts from game to game: levels, trump and rank. Empty chair and
// card slots are -1 because 0 is a real chair and a real card.
void CTrickLogic::ResetState(bool full)
{
    CCardLogic::ResetState(full);
    if (full) {
        m_levelGoal = 0;
        m_trumpSuit = 0;
        m_levelRank = 0;
        m_levels.fill(0);
    }
    m_passes = 0;
    m_lastCaller = -1;
    for (auto& r : m_callRecords)
        r.fill(0);
    m_shownCards = 0;
    m_winnerIndex = 0;
    m_cardsLed = 0;
    m_ledSuit = 0;
    m_recorded = 0;
    m_trickChairs.fill(-1);
    m_trickTypes.fill(0);
    for (auto& c : m_trickCards)
        c.fill(-1);
}

int CTrickLogic::StartGame(int& chair, const StartParams& start)
{
    const int result = CTableLogic::StartGame(chair, start);
    m_trumpSuit = GetTrumpSuit();
    m_levelRank = StartLevelRank();
    InitLevels();
    return result;
}

// NextLevelRank reads m_levels, so ApplyLevelChanges has to run before this for its steps to
// count.
int CTrickLogic::EndGame(RecordIn result, int value)
{
    m_trumpSuit = NextTrumpSuit(result);
    m_levelRank = NextLevelRank(result);
    return CCardLogic::EndGame(result, value);
}

int CTrickLogic::ResultFlagA(RecordIn result) const
{
    const int next = RecordWord(result, kResultNextMainChair);
    return m_levelGoal != 0 && m_roundCounter == 1 &&
           RecordWord(result, kResultLevelChanges) == 0 && IsValidChair(next) &&
           m_levels[next] <= m_levelGoal;
}

int CTrickLogic::ResultFlagB(RecordIn result) const
{
    return RecordWord(result, kResultLevelChanges) != 0 && (RuleOptions() & kOptRandomBanker) ? 2
                                                                                              : 0;
}

// The exact opposite of IsDealRunning with a count of 0; keep the two in step.
int CTrickLogic::MayStart() const
{
    if (m_stateFlags & kStateRunning)
        return 0;
    if (m_levelGoal != 0 && m_roundCounter == 1 && m_levelRank <= m_levelGoal)
        return 0;
    return 1;
}

int CTrickLogic::EnterFirstPhase()
{
    return SetStateFlags(kStateRunning | kStateCalling);
}

// With threshold 80 and step 40, attackers' points of 0, 30, 40, 80 and 120 give the main side 3,
// 2, 1, -1 and -2, and the attackers the opposite. From the threshold up, the size is one more
// than GetLevelChange returns, so 80 points still score.
int CTrickLogic::AddLevelScores(RecordIn result, int, int, std::int32_t* scoreChanges)
{
    const int T = m_params.levelThreshold;
    const int S = std::max(1, m_params.levelStep);
    const int a = RecordWord(result, kResultAttackersPoints);
    int d = 0;
    int mainGain = 0;
    if (a >= T) {
        d = (a - T) / S + 1;
        mainGain = -d;
    } else {
        d = a == 0 ? T / S + 1 : (T - a) / S + ((a % S) != 0);
        mainGain = d;
    }
    for (int c = 0; c < ChairCount(); ++c)
        scoreChanges[c] += IsSameSide(c, m_mainChair) ? mainGain : -mainGain;
    return 1;
}

int CTrickLogic::MainSideWon(RecordIn result, int, int) const
{
    const int next = RecordWord(result, kResultNextMainChair);
    return IsValidChair(next) && IsValidChair(m_mainChair) && IsSameSide(next, m_mainChair);
}

int CTrickLogic::IsDealRunning(int count) const
{
    if (m_stateFlags & kStateRunning)
        return 1;
    if (count != 0 && m_roundCounter <= count)
        return 1;
    return m_levelGoal != 0 && m_roundCounter == 1 && m_levelRank <= m_levelGoal;
}

// Gives back chair when nobody is late. While calling, the late one is the first chair that has
// not passed; in play it is the current chair, and otherwise the first not ready. If all have
// passed or are ready the answer is 0.
int CTrickLogic::GetTimedOutChair(int chair, int seconds) const
{
    const std::uint32_t limit = static_cast<std::uint32_t>(std::max(seconds, 0)) * 1000u;
    const std::uint32_t now = GetTickCount();
    // Unsigned subtraction gives the right age even after the tick counter has wrapped past 0.
    const bool stateOld = now - m_stateStamp > limit;
    if ((m_stateFlags & kStateRunning) && (m_stateFlags & kStateCalling)) {
        if (!stateOld)
            return chair;
        for (int c = 0; c < ChairCount(); ++c)
            if (!(m_marks[c] & kMarkPassed))
                return c;
        return 0;
    }
    if (m_stateFlags & kStateRunning) {
        if (chair != m_currentChair && IsValidChair(m_currentChair) && now - m_turnStamp > limit)
            return m_currentChair;
        return chair;
    }
    if (!stateOld)
        return chair;
    for (int c = 0; c < ChairCount(); ++c)
        if (!(m_marks[c] & kMarkReady))
            return c;
    return 0;
}

int CTrickLogic::MakeAutoPlay(int chair, std::int32_t* cards, std::int32_t& type,
                              std::int32_t& count)
{
    FillMinusOne(cards, kListSize);
    if (!IsValidChair(chair)) {
        type = 0;
        count = 0;
        return 0;
    }
    if (TrickUnderWay()) {
        std::int32_t hand[kListSize];
        HandOfChair(chair, hand, kListSize);
        PickFollowCards(hand, kListSize, cards, m_ledSuit, m_cardsLed, m_trickCards[0].data(),
                        m_trumpSuit, m_levelRank);
        type = PlayType(cards, kListSize, m_trumpSuit, m_levelRank);
        count = CountNonNegative(cards, kListSize);
    } else {
        cards[0] = PickAutoLeadCard(chair);
        type = kPlaySingle;
        count = 1;
    }
    return 1;
}

// Each suit spans 13 ids per pack, starting at 0: with two packs, suit 1 and rank 3 give 3 + 26 -
// 1 = 28.
int CTrickLogic::MakeCard(int suit, int rank) const
{
    return rank + suit * m_params.packs * 13 - 1;
}

int CTrickLogic::UpdatePlayFlags()
{
    SetStateFlags(kStatePlaying);
    return TrickOpen() ? SetStateFlags(kStateTrickOpen) : ClearStateFlags(kStateTrickOpen);
}

// With four chairs, m_playsMade 0, 1 and 2 pass the turn on through PreviousChair, and at 3 the
// winner leads the next trick.
int CTrickLogic::AdvanceTurn()
{
    if (m_playsMade < ChairCount() - 1) {
        SetCurrentChair(PreviousChair(m_currentChair < 0 ? 0 : m_currentChair));
        ++m_playsMade;
        return m_currentChair;
    }
    SetCurrentChair(m_trickChairs[static_cast<std::size_t>(m_winnerIndex)]);
    m_playsMade = 0;
    m_winnerIndex = 0;
    return m_currentChair;
}

// The play goes to slot m_playsMade, which AdvanceTurn moves on; a second call before that
// overwrites the slot. The lead also empties the other card slots and fixes suit and count for the
// trick, and the last play determines the winner.
int CTrickLogic::RecordPlay(int chair, const std::int32_t* list, int type)
{
    const int index = m_playsMade;
    if (!IsValidChair(chair) || index < 0 || index >= ChairCount())
        return 0;
    m_trickChairs[static_cast<std::size_t>(index)] = chair;
    m_trickTypes[static_cast<std::size_t>(index)] = type;
    std::copy_n(list, kListSize, m_trickCards[static_cast<std::size_t>(index)].begin());
    m_recorded = index + 1;
    if (index == 0) {
        for (int i = 1; i < ChairCount(); ++i)
            m_trickCards[static_cast<std::size_t>(i)].fill(-1);
        m_cardsLed = CountNonNegative(list, kListSize);
        // The lead's suit comes from its first real card, wherever it sits in the list.
        m_ledSuit = EffectiveSuit(FirstValid(list, kListSize), m_trumpSuit, m_levelRank);
    }
    if (index == ChairCount() - 1)
        m_winnerIndex = TrickWinner();
    return 1;
}

// Points gather over the trick and go to the winner on the last play. Point cards are kept as far
// as kListSize allows, while the points count in full.
int CTrickLogic::TrickPoints(int, const std::int32_t* list, int)
{
    m_trickPoints += ListPoints(list);
    if (m_playsMade < ChairCount() - 1)
        return 0;
    const int winner = m_trickChairs[static_cast<std::size_t>(m_winnerIndex)];
    if (IsValidChair(winner)) {
        m_points[winner] += m_trickPoints;
        auto& taken = m_taken[winner];
        auto& n = m_takenCount[winner];
        for (int i = 0; i < ChairCount(); ++i)
            for (int id : m_trickCards[static_cast<std::size_t>(i)])
                if (id >= 0 && CardPoints(id) != 0 && n < kListSize)
                    taken[static_cast<std::size_t>(n++)] = id;
    }
    m_trickPoints = 0;
    return 1;
}

int CTrickLogic::CheckDealEnd(int chair)
{
    m_resultFlags = 0;
    if (IsValidChair(chair) && CardsHeld(chair) == 0 && !TrickOpen())
        m_resultFlags |= 1;
    return m_resultFlags;
}

// Works once AdvanceTurn has made the winner of the last trick the current chair.
int CTrickLogic::AttackersWonLastTrick() const
{
    return IsValidChair(m_currentChair) && !IsSameSide(m_currentChair, m_mainChair);
}

// Walks from the banker with PreviousChair to the first opponent if the attackers won, or else to
// the first chair of his side. The banker comes last in the round, so a partner goes before him.
int CTrickLogic::NextMainChair(RecordIn result, int, int attackersWon)
{
    if (RecordWord(result, kResultLevelChanges) != 0 && (RuleOptions() & kOptRandomBanker))
        return RandomBelow(ChairCount());
    if (!IsValidChair(m_mainChair))
        return 0;
    int c = m_mainChair;
    for (int i = 0; i < ChairCount(); ++i) {
        c = PreviousChair(c);
        const bool same = IsSameSide(c, m_mainChair);
        if (attackersWon ? !same : same)
            return c;
    }
    return m_mainChair;
}

// With threshold 80 and step 40, 0 points give 3 levels, 30 give 2, 40 give 1, 80 give 0 and 120
// give 1. attackersWon is set but never cleared, so it must come in as 0.
int CTrickLogic::GetLevelChange(RecordIn result, int, int& attackersWon) const
{
    const int T = m_params.levelThreshold;
    const int S = std::max(1, m_params.levelStep);
    const int a = RecordWord(result, kResultAttackersPoints);
    if (a == 0)
        return T / S + 1;
    if (a < T)
        return (T - a) / S + ((a % S) != 0);
    attackersWon = 1;
    return (a - T) / S;
}

int CTrickLogic::ApplyLevelChanges(RecordIn result, int value, int& attackersWon, int& wraps)
{
    const int n = GetLevelChange(result, value, attackersWon);
    for (int c = 0; c < ChairCount(); ++c) {
        const bool mainSide = IsSameSide(c, m_mainChair);
        if (attackersWon ? !mainSide : mainSide)
            m_levels[c] = KeepNewLevel(c, AdvanceLevel(c, n, wraps));
    }
    return n;
}

// Writes through to m_levels. With levels 1 to 13, a chair at 12 that gains 3 goes to 13, 1 and 2
// with one wrap, unless LevelStopTest ends it sooner; under kOptRandomBanker it stops at 1.
int CTrickLogic::AdvanceLevel(int chair, int n, int& wraps)
{
    if (!IsValidChair(chair))
        return 0;
    int& level = m_levels[chair];
    for (int i = 0; i < n; ++i) {
        if (level >= m_params.highestLevel) {
            level = m_params.lowestLevel;
            ++wraps;
            if (RuleOptions() & kOptRandomBanker)
                break;
        } else {
            ++level;
        }
        if (LevelStopTest(chair, level))
            break;
    }
    return level;
}

int CTrickLogic::CopyPlayOfChair(int chair, std::int32_t* out) const
{
    FillMinusOne(out, kListSize);
    for (int i = 0; i < m_recorded && i < ChairCount(); ++i)
        if (m_trickChairs[static_cast<std::size_t>(i)] == chair) {
            std::copy_n(m_trickCards[static_cast<std::size_t>(i)].begin(), kListSize, out);
            return CountNonNegative(out, kListSize);
        }
    return 0;
}

int CTrickLogic::StartLevelRank() const
{
    return m_gameCount <= 1 ? m_params.lowestLevel : m_levelRank;
}

int CTrickLogic::InitLevels()
{
    if (m_gameCount <= 1)
        for (int c = 0; c < ChairCount(); ++c)
            m_levels[c] = m_params.lowestLevel;
    return 1;
}

int CTrickLogic::NextLevelRank(RecordIn result) const
{
    const int next = RecordWord(result, kResultNextMainChair);
    return IsValidChair(next) ? m_levels[next] : m_levelRank;
}

int CTrickLogic::EnterKittyPhase()
{
    ClearStateFlags(kStateCalling);
    return SetStateFlags(kStateKitty);
}

int CTrickLogic::EnterPlayPhase()
{
    ClearStateFlags(kStateKitty);
    return SetStateFlags(kStatePlaying);
}

int CTrickLogic::KittyPoints(const std::int32_t* list) const
{
    int points = 0;
    for (int i = 0; i < m_params.kittySize; ++i)
        if (list[i] >= 0)
            points += CardPoints(list[i]);
    return points;
}

// m_points grows when a trick ends, so points in an unfinished trick are not included.
int CTrickLogic::AttackersPoints() const
{
    int points = 0;
    for (int c = 0; c < ChairCount(); ++c)
        if (!IsSameSide(c, m_mainChair))
            points += m_points[c];
    return points;
}

// Accepts a pass or a call with 1 and refuses a call with 0. A refusal leaves the last caller and
// record as they were, so the standing call is still the one to beat.
int CTrickLogic::ValidateTrumpCall(const TrumpCall& call)
{
    const int chair = call.chair;
    if (!IsValidChair(chair))
        return 0;
    const int suit = call.words[1];
    const int rank = call.words[2];
    const int shown = call.words[3];
    const int options = RuleOptions();
    const int packs = m_params.packs;

    if (shown == 0) {
        if (!(m_marks[chair] & kMarkPassed)) {
            m_marks[chair] |= kMarkPassed;
            ++m_passes;
        }
        return 1;
    }

    bool accept = false;
    if (m_lastCaller < 0) {
        accept = true;
    } else if (options & kCallNoCounter) {
        Log(kLogNoCounter, chair);
        Log(kLogCounterFailed, chair);
        return 0;
    } else {
        const auto& last = m_callRecords[static_cast<std::size_t>(m_lastCaller)];
        const int lastSuit = last[1];
        const int lastRank = last[2];
        const int lastShown = last[3];
        if (chair == m_lastCaller) {
            if (suit == lastSuit && !(options & kCallReinforce)) {
                Log(kLogNoReinforce, chair);
                return 0;
            }
            if (suit != lastSuit && !(options & kCallCounterSelf)) {
                Log(kLogNoSelfCounter, chair);
                return 0;
            }
        }
        // Jokers are suit 4 and need the option and at least one card per pack: two with two
        // packs.
        const bool jokerOk = (options & kCallJokers) && shown >= packs;
        // More cards beat fewer. On a tie of two or more, a suit needs kCallHigherSuit and a
        // higher suit than the last, while jokers beat any suit and lower jokers; a tie of one
        // card never wins.
        if (shown > lastShown) {
            accept = suit != 4 || jokerOk;
        } else if (shown == lastShown && shown >= 2) {
            if (suit != 4)
                accept = (options & kCallHigherSuit) && lastSuit != 4 &&
                         CompareCallSuits(suit, lastSuit) > 0;
            else
                accept = jokerOk && (lastSuit != 4 || rank > lastRank);
        }
        if (!accept) {
            Log(kLogCounterFailed, chair);
            return 0;
        }
    }
    m_lastCaller = chair;
    m_callRecords[static_cast<std::size_t>(chair)] = call.words;
    return 1;
}

// Calling ends when all chairs have passed, the last caller included. The banker must be set
// before the kitty is handed over, as GiveKittyToBanker gives it to m_mainChair.
int CTrickLogic::CloseTrumpCalling()
{
    if (m_passes < ChairCount())
        return 0;
    if (IsValidChair(m_lastCaller)) {
        const auto& call = m_callRecords[static_cast<std::size_t>(m_lastCaller)];
        m_trumpSuit = call[1];
        m_shownCards = call[3];
    } else {
        m_trumpSuit = RandomBelow(4);
        m_shownCards = 0;
    }
    m_mainChair = BankerAfterCalling();
    EnterKittyPhase();
    StartTurnAfterCalling();
    GiveKittyToBanker();
    return 1;
}

// The caller becomes banker in the first game or when bit 2 of the kept flags is set; otherwise a
// call decides trump and the banker stays.
int CTrickLogic::BankerAfterCalling() const
{
    // Nobody called: the banker stays who he was (the kitty must go to a real chair).
    if (!IsValidChair(m_lastCaller))
        return m_mainChair;
    if (m_gameCount <= 1 || (m_keptResultFlags & 2))
        return m_lastCaller;
    return m_mainChair;
}

int CTrickLogic::FinishKitty(const std::int32_t* buried)
{
    EnterPlayPhase();
    StartTurnAfterKitty();
    BuryKitty(buried);
    return 1;
}

// The kitty is the last kittySize entries of the deck: with 108 cards and 8 in the kitty,
// positions 100 to 107.
int CTrickLogic::GiveKittyToBanker()
{
    if (!IsValidChair(m_mainChair))
        return 0;
    const int cards = static_cast<int>(m_deck.size());
    for (int at = std::max(0, cards - m_params.kittySize); at < cards; ++at) {
        auto& e = m_deck[static_cast<std::size_t>(at)];
        e.status = kHeld;
        e.owner = m_mainChair;
        IncFaceCount(m_mainChair, at);
    }
    return 1;
}

// All checks come before the first change, so a refused burial leaves the hand whole. buried must
// have kMaxKitty entries, since that many are copied even when the kitty is smaller.
int CTrickLogic::BuryKitty(const std::int32_t* buried)
{
    const int k = m_params.kittySize;
    if (k == 0)
        return 1;
    if (!IsValidChair(m_mainChair) || CountNonNegative(buried, k) != k ||
        !ChairHoldsCards(m_mainChair, buried, k))
        return 0;
    std::copy_n(buried, kMaxKitty, m_kitty.begin());
    for (int i = 0; i < k; ++i) {
        DecFaceCountOfCard(m_mainChair, buried[i]);
        SetStatusOfCard(buried[i], kBuried);
        SetOwnerOfCard(buried[i], m_mainChair);
    }
    return 1;
}
