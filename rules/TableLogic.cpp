/*
 * Keeps a table's users, chairs, sides, turn and state flags, and runs the start and end of each
 * deal. StartGame checks the seated players, fixes the stakes, then calls a chain of virtual steps
 * that pick the main chair, deal and give out the first turn; EndGame saves what the next deal
 * needs and resets the rest. User records belong to m_users, while m_players and m_watchers hold
 * plain pointers into it, so a record may be deleted once no chair or watcher map refers to it.
 * The deal's timing rests on tick stamps that are compared by subtraction.
 */
#include "rules/TableLogic.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/ByteIo.h"
#include "platform/core/Tick.h"

namespace rules
{

const std::array<std::int32_t, 20> kLevelThresholds = {
    0,    10,   30,   60,    100,   200,   400,   640,   920,   1240,
    2140, 4640, 7390, 10390, 13640, 20640, 35640, 51640, 68640, 86640};
const std::array<std::int32_t, 20> kLevelValues = {1,  2,  3,  4,  5,  10,  12,  14,  16,  18,
                                                   50, 55, 60, 65, 70, 150, 160, 170, 180, 190};

std::int32_t RecordWord(RecordIn record, std::size_t offset)
{
    if (record.size() < offset + 4)
        return 0;
    return static_cast<std::int32_t>(plat::GetU32LE(record.data() + offset));
}

int LevelFromThresholds(int value, int factor)
{
    if (value <= 0)
        return 0;
    // Searches from the top for the highest threshold reached. With factor 1, 250 passes 200 but
    // not 400, so the level is 5 and kLevelValues gives 10. The product is taken in 64 bits so
    // that a large factor can't overflow.
    for (int level = 19; level >= 0; --level)
        if (static_cast<long long>(value) >=
            static_cast<long long>(factor) * kLevelThresholds[level])
            return level;
    return 0;
}

namespace
{

// Sizes index fixed arrays everywhere: keep them inside what the arrays hold.
RulesParams Bounded(RulesParams p)
{
    // At least one chair is kept because PreviousChair and NextChair divide by the chair count.
    p.chairCount = std::clamp(p.chairCount, 1, kMaxChairs);
    p.kittySize = std::clamp(p.kittySize, 0, 32);
    p.faceKinds = std::clamp(p.faceKinds, 0, kListSize);
    p.rankArrayLength = std::clamp(p.rankArrayLength, 0, kListSize);
    p.facesPerSuit = std::clamp(p.facesPerSuit, 1, kListSize);
    p.packs = std::clamp(p.packs, 1, 15);
    p.cardCount = std::max(p.cardCount, 0);
    return p;
}

} // namespace
} // namespace rules

using namespace rules;

CTableLogic::CTableLogic(const RulesParams& params)
    : m_params(Bounded(params))
{
    // The call is qualified because virtual dispatch in a constructor or destructor doesn't reach
    // a derived class; this layer resets just its own state.
    CTableLogic::ResetState(true);
}

CTableLogic::~CTableLogic()
{
    CTableLogic::ResetState(true);
}

UserRecord* CTableLogic::AddUser(std::unique_ptr<UserRecord> user)
{
    if (!user)
        return nullptr;
    // The index operator creates an empty slot for a new id, which tells a new user from a known
    // one. For a known id the words are copied and the passed object is freed on return.
    auto& slot = m_users[user->userId];
    if (slot)
        *slot = *user;
    else
        slot = std::move(user);
    return slot.get();
}

bool CTableLogic::SeatPlayer(int chair, int userId)
{
    auto it = m_users.find(userId);
    if (!IsValidChair(chair) || it == m_users.end())
        return false;
    const int seated = ChairOfUser(userId);
    if (seated >= 0 && seated != chair)
        return false;
    // This word, not the chair array, is what IsPlayerUser and FindPlayerUser test. AddWatcher
    // leaves it as it is.
    it->second->lookOn = 0;
    m_players[chair] = it->second.get();
    m_joinStamp[chair] = GetTickCount();
    return true;
}

bool CTableLogic::AddWatcher(int chair, int userId)
{
    auto it = m_users.find(userId);
    if (!IsValidChair(chair) || it == m_users.end())
        return false;
    m_watchers[chair][userId] = it->second.get();
    return true;
}

// A full reset empties the table. A partial one, as EndGame uses, clears the deal but keeps users,
// seats, sides, stakes, the main chair and the game and round counters.
void CTableLogic::ResetState(bool full)
{
    if (full) {
        // The plain pointers go before the records they point at.
        for (auto& w : m_watchers)
            w.clear();
        m_players.fill(nullptr);
        m_users.clear();
        m_chairOptions.fill(0);
        m_hostBlocks[0].fill(0);
        m_hostBlocks[3].fill(0);
        m_joinStamp.fill(0);
        m_summaryBit2 = m_summaryBit4 = m_summaryBit4000 = 0;
        m_baseStake = 0;
        m_multiplier = 0;
        m_start = {};
        m_roundCounter = 0;
        m_gameCount = 0;
        m_mainChair = 0;
        m_keptResultFlags = 0;
        m_side.fill(-1);
        m_resetStamp = GetTickCount();
    }
    m_gameId.fill(0);
    m_dice.fill(0);
    AssignStateFlags(0);
    m_currentChair = -1;
    // A stamp of 0 means that no turn is being timed, so the next SetCurrentChair books no time.
    m_turnStamp = m_turnStamp2 = 0;
    m_gameStartTick = 0;
    m_marks.fill(0);
    m_turnTime.fill(0);
    m_hostBlocks[1].fill(0);
    m_hostBlocks[2].fill(0);
    m_hostBlocks[4].fill(0);
    m_hostBlocks[5].fill(0);
    m_points.fill(0);
    m_units.fill(0);
    m_eventCounter.fill(0);
    m_lossReduction.fill(0);
    m_resultFlags = 0;
    m_savedResult.clear();
    m_savedResultWord = -1;
}

// Empties the chair and drops its watchers, but the user's record stays in m_users;
// RemoveSeatedUser deletes it if asked.
void CTableLogic::ClearChair(int chair)
{
    if (!IsValidChair(chair))
        return;
    m_players[chair] = nullptr;
    m_watchers[chair].clear();
    m_side[chair] = -1;
    m_chairOptions[chair] = 0;
    for (auto& block : m_hostBlocks)
        block[chair] = 0;
    for (ChairWords* words :
         {&m_marks, &m_turnTime, &m_points, &m_units, &m_eventCounter, &m_lossReduction})
        (*words)[chair] = 0;
    m_joinStamp[chair] = 0;
}

// Forgets the stakes, counters and results of past games while users, seats, sides and watchers
// stay, so the next StartGame counts as the first again.
void CTableLogic::ClearTable()
{
    m_start = {};
    m_summaryBit2 = m_summaryBit4 = m_summaryBit4000 = 0;
    m_baseStake = 0;
    m_multiplier = 0;
    m_roundCounter = 0;
    m_gameCount = 0;
    m_mainChair = 0;
    m_keptResultFlags = 0;
    m_resultFlags = 0;
    m_currentChair = -1;
    m_turnTime.fill(0);
    m_gameStartTick = 0;
    m_savedResult.clear();
    AssignStateFlags(0);
    m_turnStamp = m_turnStamp2 = GetTickCount();
    m_resetStamp = GetTickCount();
}

int CTableLogic::ChairOfUser(int userId) const
{
    for (int c = 0; c < ChairCount(); ++c)
        if (m_players[c] && m_players[c]->userId == userId)
            return c;
    return -1;
}

void CTableLogic::DeleteUser(int userId)
{
    if (ChairOfUser(userId) >= 0)
        return;
    // Watcher entries at all chairs go first, since they would point at a freed record after the
    // erase below.
    for (auto& w : m_watchers)
        w.erase(userId);
    m_users.erase(userId);
}

void CTableLogic::RemoveWatcher(int userId, int chair)
{
    if (IsValidChair(chair))
        m_watchers[chair].erase(userId);
    DeleteUser(userId);
}

void CTableLogic::RemoveLookerOn(int userId, bool deleteRecord)
{
    for (auto& w : m_watchers)
        w.erase(userId);
    if (deleteRecord)
        DeleteUser(userId);
}

int CTableLogic::RemoveSeatedUser(int userId, bool deleteRecord)
{
    const int found = ChairOfUser(userId);
    // The chair must be cleared first, because DeleteUser leaves a seated user's record alone.
    if (found >= 0)
        ClearChair(found);
    // Without the flag the record stays in the users map: the host still owns it there.
    if (deleteRecord)
        DeleteUser(userId);
    return found;
}

int CTableLogic::IsPlayerUser(int userId) const
{
    auto it = m_users.find(userId);
    return it != m_users.end() && it->second->lookOn == 0;
}

int CTableLogic::IsLookerOnUser(int userId) const
{
    auto it = m_users.find(userId);
    return it != m_users.end() && it->second->lookOn != 0;
}

int CTableLogic::IsValidChair(int chair) const
{
    return chair >= 0 && chair < ChairCount();
}

UserRecord* CTableLogic::FindPlayerUser(int userId) const
{
    auto it = m_users.find(userId);
    return it != m_users.end() && it->second->lookOn == 0 ? it->second.get() : nullptr;
}

UserRecord* CTableLogic::FindLookerOnUser(int userId) const
{
    auto it = m_users.find(userId);
    return it != m_users.end() && it->second->lookOn != 0 ? it->second.get() : nullptr;
}

int CTableLogic::DealHand()
{
    m_mainChair = ChooseMainChair();
    return 1;
}

void CTableLogic::RollDice()
{
    RollTwoDice(m_dice[0], m_dice[1], 0);
    RollTwoDice(m_dice[2], m_dice[3], 1);
}

int CTableLogic::ChairsWithOption(int bit) const
{
    return AllHaveFlag(m_chairOptions.data(), ChairCount(), bit);
}

void CTableLogic::MakeGameId()
{
    // An id stays in place until ResetState zeroes it, so a repeated call within a deal changes
    // nothing.
    if (m_gameId[0] != 0)
        return;
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (int i = 0; i < 30; ++i)
        m_gameId[i] = kHex[RandomBelow(16)];
    m_gameId[30] = 0;
}

int CTableLogic::StartGame(int& chair, const StartParams& start)
{
    const int chairs = ChairCount();
    for (int c = 0; c < chairs; ++c)
        if (!m_players[c]) {
            chair = c;
            return START_EMPTY_CHAIR;
        }

    // The count rises before the limit checks, so the current game is included: with a
    // tableGameLimit of 10 the tenth game starts and the eleventh is refused.
    ++m_gameCount;
    m_gameStartTick = GetTickCount();
    // Stake reads the settlement mode and cap from m_start and also tests m_summaryBit2, so these
    // must be set before it is called below.
    m_start = start;
    m_baseStake = BaseStake(start.baseStakeRequest);
    m_summaryBit2 = ChairsWithOption(2);
    m_summaryBit4 = ChairsWithOption(4);
    m_summaryBit4000 = ChairsWithOption(0x4000);

    if (m_summaryBit4 && !(RuleOptions() & kOptNoStake)) {
        m_multiplier = Stake(start.stakeRequest);
        for (int c = 0; c < chairs; ++c)
            if (m_players[c]->deposit < start.minDeposit) {
                chair = c;
                return START_LOW_DEPOSIT;
            }
    }
    // The score and game limits have no value that means unlimited: a maxScore of 0 refuses a
    // player with a score of 1.
    for (int c = 0; c < chairs; ++c)
        if (m_players[c]->score < start.minScore) {
            chair = c;
            return START_SCORE_TOO_LOW;
        }
    for (int c = 0; c < chairs; ++c)
        if (m_players[c]->score > start.maxScore) {
            chair = c;
            return START_SCORE_TOO_HIGH;
        }
    for (int c = 0; c < chairs; ++c)
        if (++m_players[c]->gamesAtTable > start.playerGameLimit) {
            chair = c;
            return START_PLAYER_GAMES_LIMIT;
        }
    if (m_gameCount > start.tableGameLimit)
        return START_TABLE_GAMES_LIMIT;

    // The order matters: DealHand picks the main chair that StartFirstTurn gives the turn to, and
    // StartRoundCounter relies on the game count raised above.
    RollDice();
    DealHand();
    OnHandDealt();
    EnterFirstPhase();
    StartFirstTurn();
    AssignSides();
    StartRoundCounter();
    MakeGameId();
    return START_OK;
}

int CTableLogic::EndGame(RecordIn result, int value)
{
    // All reading of the finished deal comes before ResetState, which clears the points and result
    // flags that an override may consult. The main chair and the kept flags survive that reset.
    m_mainChair = ChooseNextMainChair(result, value);
    EndGameHook();
    GetRoundCounter(result);
    m_keptResultFlags = ResultWord2(result);
    ResetState(false);
    return 1;
}

int CTableLogic::FillTableInfo(RecordOut& record) const
{
    record.clear();
    plat::ByteWriter w(record);
    w.WriteI32(m_params.tableWord1);
    w.WriteI32(m_params.tableWord2);
    w.WriteI32(ChairCount());
    w.WriteI32(m_baseStake);
    w.WriteI32(m_multiplier);
    for (int c = 0; c < kMaxChairs; ++c)
        w.WriteI32(m_marks[c]);
    w.WriteI32(m_gameCount);         // offset 52
    w.WriteI32(GetTableInfoValue()); // offset 56
    // Pads the 60 bytes written so far to the full size, 28 zeros for 88. An override of
    // GetTableInfoSize must not return less than what is written, as the subtraction is unsigned.
    w.WriteZeros(static_cast<std::size_t>(GetTableInfoSize()) - w.Size());
    return 1;
}

int CTableLogic::SetReady(int chair)
{
    if (IsValidChair(chair))
        m_marks[chair] |= kMarkReady;
    return chair;
}

int CTableLogic::CountSides() const
{
    int seen[kMaxChairs];
    int n = 0;
    for (int c = 0; c < ChairCount(); ++c) {
        if (m_side[c] < 0)
            continue;
        // Chairs without a side were skipped above, and each side number is stored once: sides 0,
        // 1, 0, 1 count as 2.
        if (std::find(seen, seen + n, m_side[c]) == seen + n)
            seen[n++] = m_side[c];
    }
    return n;
}

int CTableLogic::ChairsOnSide(int side) const
{
    return static_cast<int>(std::count(m_side.begin(), m_side.begin() + ChairCount(), side));
}

int CTableLogic::ChairsNotOnSide(int side) const
{
    return ChairCount() - ChairsOnSide(side);
}

int CTableLogic::PreviousChairOnSide(int chair, int side) const
{
    int c = chair;
    for (int i = 0; i < ChairCount(); ++i) {
        // Stepping comes before testing, so the starting chair is tried last: from chair 2 of 4
        // the order is 1, 0, 3, 2.
        c = PreviousChair(c);
        if (m_side[c] == side)
            return c;
    }
    return -1;
}

int CTableLogic::PreviousChairNotOnSide(int chair, int side) const
{
    int c = chair;
    for (int i = 0; i < ChairCount(); ++i) {
        c = PreviousChair(c);
        if (m_side[c] != side)
            return c;
    }
    return -1;
}

int CTableLogic::AssignSides()
{
    for (int c = 0; c < ChairCount(); ++c)
        m_side[c] = c;
    return 2;
}

int CTableLogic::StartRoundCounter()
{
    // Later games keep the counter, which the partial reset leaves alone.
    if (m_gameCount == 1)
        m_roundCounter = 1;
    return m_roundCounter;
}

void CTableLogic::SetCurrentChair(int chair)
{
    const std::uint32_t now = GetTickCount();
    // Time is booked to the chair that loses the turn, in milliseconds. The unsigned subtraction
    // stays right when the tick counter wraps.
    if (chair != m_currentChair && IsValidChair(m_currentChair) && m_turnStamp != 0)
        m_turnTime[m_currentChair] += static_cast<std::int32_t>(now - m_turnStamp);
    m_currentChair = chair;
    m_turnStamp = m_turnStamp2 = now;
}

void CTableLogic::RestartTurnTimer()
{
    // m_turnStamp2 keeps the time of the last SetCurrentChair, while the timeout and the booked
    // time count from this new stamp.
    m_turnStamp = GetTickCount();
}

int CTableLogic::PreviousChair(int chair) const
{
    const int n = ChairCount();
    // The remainder of a negative number is negative in C++, so n is added and the remainder taken
    // again: from chair 0 of 4, -1 becomes 3.
    return ((chair - 1) % n + n) % n;
}

int CTableLogic::NextChair(int chair) const
{
    const int n = ChairCount();
    return ((chair + 1) % n + n) % n;
}

int CTableLogic::StartFirstTurn()
{
    SetCurrentChair(m_mainChair);
    return m_currentChair;
}

int CTableLogic::ChooseMainChair()
{
    return RandomBelow(ChairCount());
}

int CTableLogic::ChooseNextMainChair(RecordIn, int)
{
    return RandomBelow(ChairCount());
}

int CTableLogic::ResultWord1(RecordIn result) const
{
    return RecordWord(result, 0);
}

int CTableLogic::ResultWord2(RecordIn result) const
{
    return RecordWord(result, 4);
}

int CTableLogic::SetStateFlags(int bits)
{
    m_stateFlags |= bits;
    // The stamp is renewed even when no bit changes; StampState depends on this by passing 0.
    m_stateStamp = GetTickCount();
    return m_stateFlags;
}

int CTableLogic::ClearStateFlags(int bits)
{
    m_stateFlags &= ~bits;
    m_stateStamp = GetTickCount();
    return m_stateFlags;
}

int CTableLogic::AssignStateFlags(int flags)
{
    m_stateFlags = flags;
    m_stateStamp = GetTickCount();
    return m_stateFlags;
}

int CTableLogic::MainSideWon(RecordIn, int, int chair) const
{
    if (!IsValidChair(chair))
        return 0;
    // The answer comes from the stored flags, not the record: 1 favours the main chair's side, 4
    // or 8 the other side, and a draw (2) gives 0 for both. It must be asked before ResetState
    // clears the flags.
    if (m_resultFlags & 1)
        return IsSameSide(chair, m_mainChair);
    if (m_resultFlags & (4 | 8))
        return !IsSameSide(chair, m_mainChair);
    return 0;
}

int CTableLogic::CountChairEvent(int chair)
{
    // With a limit of 3 a chair gets 1 three times and then 0, until a reset or ClearChair zeroes
    // its counter.
    if (!IsValidChair(chair) || m_eventCounter[chair] >= m_params.chairCounterLimit)
        return 0;
    ++m_eventCounter[chair];
    return 1;
}

int CTableLogic::SetLeaveResult(int, int flag)
{
    m_resultFlags = flag ? 8 : 4;
    return m_resultFlags;
}

int CTableLogic::SetDrawResult()
{
    m_resultFlags = 2;
    return m_resultFlags;
}

int CTableLogic::BaseStake(int request) const
{
    if (request > 0)
        return request;
    std::int32_t scores[kMaxChairs];
    int n = 0;
    for (int c = 0; c < ChairCount(); ++c)
        if (m_players[c])
            scores[n++] = m_players[c]->score;
    // Without a request the lowest seated score sets the stake: scores of 250 and 700 at factor 1
    // give 10.
    return LevelValueOfLowest(scores, n);
}

int CTableLogic::Stake(int request) const
{
    std::int32_t deposits[kMaxChairs] = {};
    const int n = ChairCount();
    // An empty chair counts as a deposit of 0, which brings DepositFactor down to its floor.
    for (int c = 0; c < n; ++c)
        deposits[c] = m_players[c] ? m_players[c]->deposit : 0;
    const int b = m_summaryBit2 ? 0 : m_params.tableWord2;
    long long stake = static_cast<long long>(request) * DepositFactor(deposits, b);
    const int mode = m_start.settlementMode;
    const int cap = m_start.stakeCap;
    // In modes 0 and 1 the cap is an upper bound: a request of 10 with a factor of 8 gives 80, and
    // a cap of 50 makes it 50.
    if ((mode == 0 || mode == 1) && cap > 0 && stake > cap)
        stake = cap;
    // In modes 7 to 9 the cap replaces the stake, raising it too, as soon as the lowest deposit
    // reaches the cap.
    if (mode >= 7 && mode <= 9 && cap > 0 && *std::min_element(deposits, deposits + n) >= cap)
        stake = cap;
    return static_cast<int>(stake);
}

int CTableLogic::LevelOfScore(int value) const
{
    return LevelFromThresholds(value, m_params.levelFactor);
}

int CTableLogic::LevelValueOfLowest(const std::int32_t* values, int n) const
{
    if (n <= 0)
        return kLevelValues[0];
    const int lowest = *std::min_element(values, values + n);
    return kLevelValues[LevelFromThresholds(lowest, m_params.levelFactor)];
}

int CTableLogic::DepositFactor(const std::int32_t* values, int b) const
{
    // values holds one entry per chair.
    const int m = std::max(100, *std::min_element(values, values + ChairCount()));
    int power = 1;
    // Finds the largest power of two within the lowest deposit's hundreds: 1000 gives 10 hundreds
    // and so 8. With b = 20 the result is 8 x 3 = 24; the floor of 100 keeps the power at 1 or
    // more.
    while (power * 2 <= m / 100)
        power *= 2;
    return power * (b / 10 + 1);
}

int CTableLogic::ChairShare(int i, int j, int amount) const
{
    if (i == j)
        return -amount;
    if (!IsValidChair(i) || !IsValidChair(j))
        return 0;
    return m_side[i] != m_side[j] ? 1 : 0;
}

int CTableLogic::GetTimedOutChair(int chair, int seconds) const
{
    // The chair on turn can't report itself. Another chair gets the late chair's number back once
    // more than the given seconds have passed, and its own number otherwise.
    if (chair != m_currentChair && IsValidChair(m_currentChair) &&
        GetTickCount() - m_turnStamp > static_cast<std::uint32_t>(seconds) * 1000u)
        return m_currentChair;
    return chair;
}

int CTableLogic::GameDuration(int& seconds, int& minutes) const
{
    // A cap of 0 or less doesn't lift the limit but selects 60000 instead.
    const int cap = m_start.gameTimeCap > 0 ? m_start.gameTimeCap : 60000;
    return ElapsedSinceTick(m_gameStartTick, seconds, minutes, cap);
}

int CTableLogic::CountRealUsers() const
{
    int n = 0;
    // Watchers don't count here, nor do seated records whose id is 0 or negative.
    for (int c = 0; c < ChairCount(); ++c)
        n += m_players[c] && m_players[c]->userId > 0;
    return n;
}
