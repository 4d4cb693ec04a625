#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "rules/Cards.h"
#include "rules/RulesParams.h"

// The host's record of one user at a table. The engine reads and writes only these words.
struct UserRecord {
    std::int32_t userId = 0; // > 0 for a real user
    std::int32_t flags = 0;  // bit 0: loss reduction allowed
    std::int32_t lookOn = 0; // 0 for a seated player
    std::int32_t score = 0;
    std::int32_t deposit = 0; // silver
    std::int32_t levelTitle = 0;
    std::int32_t playedMinutes = 0;
    std::int32_t gamesAtTable = 0;
    std::int32_t seedA = 0; // shuffle tag: seedA + seedB * 10
    std::int32_t seedB = 0;
};

namespace rules
{

// The 17 values StartGame takes, in order.
struct StartParams {
    std::int32_t stakeRequest = 0;
    std::int32_t minDeposit = 0;
    std::int32_t feeUnit = 0;
    std::int32_t lossCap = 0;
    std::int32_t lossFeePercent = 0;
    std::int32_t silverAlarm = 0;
    std::int32_t settlementMode = 0;
    std::int32_t feeCap = 0;
    std::int32_t stakeCap = 0;
    std::int32_t gameTimeCap = 0; // seconds
    std::int32_t baseStakeRequest = 0;
    std::int32_t minScore = 0;
    std::int32_t maxScore = 0;
    std::int32_t playerGameLimit = 0;
    std::int32_t tableGameLimit = 0;
    std::int32_t feeRate = 0;
    std::int32_t feeThreshold = 0;
};

enum StartResult : int {
    START_OK = 1,
    START_EMPTY_CHAIR = -10010,
    START_LOW_DEPOSIT = -10001,
    START_SCORE_TOO_LOW = -10100,
    START_SCORE_TOO_HIGH = -10200,
    START_PLAYER_GAMES_LIMIT = -10300,
    START_TABLE_GAMES_LIMIT = -10400,
};

enum StateFlag : std::int32_t {
    kStateRunning = 1,
    kStateBidding = 2,
    kStateCalling = 4,
    kStateKitty = 8,
    kStatePlaying = 0x100,
    kStateTrickOpen = 0x200,
    kStateHost = 0x1000,
};

enum ChairMark : std::int32_t { kMarkScored = 1, kMarkReady = 2, kMarkPassed = 4 };

// Records travel as little-endian bytes; the layers read the few words they need by offset.
using RecordIn = std::span<const std::uint8_t>;
using RecordOut = std::vector<std::uint8_t>; // filled by appending (plat::ByteWriter)

// Word offsets of the result record that the layers read back.
constexpr std::size_t kResultLevelChanges = 560;
constexpr std::size_t kResultAttackersPoints = 580;
constexpr std::size_t kResultNextMainChair = 756;

// A little-endian word of a record; 0 when the record is too short for it.
std::int32_t RecordWord(RecordIn record, std::size_t offset);

int LevelFromThresholds(int value, int factor);
extern const std::array<std::int32_t, 20> kLevelThresholds;
extern const std::array<std::int32_t, 20> kLevelValues;

} // namespace rules

// First layer of the rules chain: the table's users and chairs, the turn, the state flags and the
// start checks. Every operation is virtual so that a higher layer changes it for every caller.
// The host serialises all calls on one object (HostLock() is its lock; the engine never takes it).
class CTableLogic
{
public:
    explicit CTableLogic(const rules::RulesParams& params);
    virtual ~CTableLogic();
    CTableLogic(const CTableLogic&) = delete;
    CTableLogic& operator=(const CTableLogic&) = delete;

    // Users are the host's business; these add them to the maps the engine looks up. A user id
    // that is known already keeps its record (chairs and watcher maps point at it), which takes
    // the new words; a user sits at one chair at a time.
    UserRecord* AddUser(std::unique_ptr<UserRecord> user);
    bool SeatPlayer(int chair, int userId);
    bool AddWatcher(int chair, int userId);
    std::mutex& HostLock() { return m_lock; }

    virtual void TableHook() {}
    virtual void ResetState(bool full);
    virtual void ResetAll() { ResetState(true); }
    virtual void ClearChair(int chair);
    virtual void ClearTable();
    virtual void RemoveWatcher(int userId, int chair);
    virtual void RemoveLookerOn(int userId, bool deleteRecord);
    virtual int RemoveSeatedUser(int userId, bool deleteRecord);
    virtual int IsPlayerUser(int userId) const;
    virtual int IsLookerOnUser(int userId) const;
    virtual int IsValidChair(int chair) const;
    virtual UserRecord* FindPlayerUser(int userId) const;
    virtual UserRecord* FindLookerOnUser(int userId) const;
    virtual int DealHand();
    virtual int OnHandDealt() { return 1; }
    virtual void RollDice();
    virtual int StartGame(int& chair, const rules::StartParams& start);
    virtual int EndGame(rules::RecordIn result, int value);
    virtual int GetTableInfoSize() const { return 88; }
    virtual int FillTableInfo(rules::RecordOut& record) const;
    virtual int SetReady(int chair);
    // Record operations: the game layer gives the sizes and layouts; 0 means "no record here".
    virtual int GetStateRecordSize() const { return 0; }
    virtual int FillStateRecord(rules::RecordOut&) const { return 0; }
    virtual int GetSnapshotSize() const { return 0; }
    virtual int FillSnapshot(rules::RecordOut&, int /*chair*/) const { return 0; }
    virtual int GetStartRecordSize() const { return 0; }
    virtual int FillStartRecord(rules::RecordOut&, int /*chair*/) { return 0; }
    virtual int GetResultRecordSize() const { return 0; }
    virtual int FillResultRecord(rules::RecordOut&) { return 0; }
    virtual int ResultFlagA(rules::RecordIn) const { return 0; }
    virtual int ResultFlagB(rules::RecordIn) const { return 0; }
    virtual int MayStart() const { return (m_stateFlags & rules::kStateRunning) ? 0 : 1; }
    virtual int CountSides() const;
    virtual int ChairsOnSide(int side) const;
    virtual int ChairsNotOnSide(int side) const;
    virtual int PreviousChairOnSide(int chair, int side) const;
    virtual int PreviousChairNotOnSide(int chair, int side) const;
    virtual int AssignSides();
    virtual int EndGameHook() { return 0; }
    virtual int IsSameSide(int a, int b) const { return a == b; }
    virtual int StartRoundCounter();
    // The round counter at the end of a deal; the card layer first adds the deal's level changes.
    virtual int GetRoundCounter(rules::RecordIn /*result*/) { return m_roundCounter; }
    int RoundCounter() const { return m_roundCounter; }
    virtual int GetCurrentChair() const { return m_currentChair; }
    virtual void SetCurrentChair(int chair);
    virtual void RestartTurnTimer();
    virtual int PreviousChair(int chair) const;
    virtual int NextChair(int chair) const;
    virtual int StartFirstTurn();
    virtual int ChooseMainChair();
    virtual int ChooseNextMainChair(rules::RecordIn result, int value);
    virtual int ResultWord1(rules::RecordIn result) const;
    virtual int ResultWord2(rules::RecordIn result) const;
    virtual int SetStateFlags(int bits);
    virtual int ClearStateFlags(int bits);
    virtual int AssignStateFlags(int flags);
    virtual int EnterFirstPhase() { return SetStateFlags(rules::kStateRunning); }
    virtual int StampState() { return SetStateFlags(0); }
    virtual int SetHostStateFlag() { return SetStateFlags(rules::kStateHost); }
    virtual int ClearHostStateFlag() { return ClearStateFlags(rules::kStateHost); }

    // Settlement, levels and deposits: the parts the start and the upper layers rely on.
    virtual int AddLevelScores(rules::RecordIn, int, int, std::int32_t* /*scoreChanges*/)
    {
        return 0;
    }
    virtual int MainSideWon(rules::RecordIn, int, int chair) const;
    virtual int ScoreTakenCards() { return 1; }
    virtual int ScoreHook() { return 1; }
    virtual int CountChairEvent(int chair);
    virtual int SetLeaveResult(int, int flag);
    virtual int SetDrawResult();
    virtual int BaseStake(int request) const;
    virtual int Stake(int request) const;
    virtual int LevelOfScore(int value) const;
    virtual int LevelValueOfLowest(const std::int32_t* values, int n) const;
    virtual int DepositFactor(const std::int32_t* values, int b) const;
    virtual int SettleScores(rules::RecordIn, int, std::int32_t* /*scoreChanges*/,
                             std::int32_t* /*silverChanges*/)
    {
        return 0;
    }
    virtual int ChairShare(int i, int j, int amount) const;
    virtual int NegateAmount(int amount) const { return -amount; }
    virtual int IsDealRunning(int /*count*/) const
    {
        return (m_stateFlags & rules::kStateRunning) != 0;
    }
    virtual int GetTimedOutChair(int chair, int seconds) const;
    virtual int GameDuration(int& seconds, int& minutes) const;
    virtual int HasUsers() const { return !m_users.empty(); }
    virtual int BeforeFirstDeal() const { return m_gameCount == 0; }
    virtual int CountRealUsers() const;
    virtual int GetTableInfoValue() const { return 120; }

    // Read access for hosts, records and tests.
    const rules::RulesParams& Params() const { return m_params; }
    int ChairCount() const { return m_params.chairCount; }
    int RuleOptions() const { return m_params.ruleOptions; }
    int StateFlags() const { return m_stateFlags; }
    int ResultFlags() const { return m_resultFlags; }
    int MainChair() const { return m_mainChair; }
    int GameCount() const { return m_gameCount; }
    UserRecord* Player(int chair) const { return IsValidChair(chair) ? m_players[chair] : nullptr; }
    int Side(int chair) const { return IsValidChair(chair) ? m_side[chair] : -1; }
    int Mark(int chair) const { return IsValidChair(chair) ? m_marks[chair] : 0; }
    int Points(int chair) const { return IsValidChair(chair) ? m_points[chair] : 0; }
    const char* GameId() const { return m_gameId.data(); }
    std::array<std::int32_t, 8> ChairOptions() const { return m_chairOptions; }
    void SetChairOption(int chair, int word)
    {
        if (IsValidChair(chair))
            m_chairOptions[chair] = word;
    }

protected:
    using ChairWords = std::array<std::int32_t, rules::kMaxChairs>;

    int ChairsWithOption(int bit) const; // 1 when every chair's option word has the bit
    int ChairOfUser(int userId) const;   // the chair the user sits at, -1
    // Deletes the user's record and every watcher entry for it; a seated user's record stays.
    void DeleteUser(int userId);
    void MakeGameId();

    const rules::RulesParams m_params;
    std::mutex m_lock;
    std::map<std::int32_t, std::unique_ptr<UserRecord>> m_users;
    std::array<std::map<std::int32_t, UserRecord*>, rules::kMaxChairs> m_watchers;
    std::array<UserRecord*, rules::kMaxChairs> m_players{};

    ChairWords m_chairOptions{};
    std::array<ChairWords, 6> m_hostBlocks{}; // four host blocks, then two more
    ChairWords m_side{};
    ChairWords m_marks{};
    std::array<std::uint32_t, rules::kMaxChairs> m_joinStamp{};
    ChairWords m_turnTime{};
    ChairWords m_points{};
    ChairWords m_units{};
    ChairWords m_eventCounter{};
    ChairWords m_lossReduction{};

    std::int32_t m_summaryBit2 = 0;
    std::int32_t m_summaryBit4 = 0;
    std::int32_t m_summaryBit4000 = 0;
    rules::StartParams m_start{};
    std::int32_t m_roundCounter = 0;
    std::int32_t m_gameCount = 0;
    std::int32_t m_mainChair = 0;
    std::int32_t m_keptResultFlags = 0;
    std::array<char, 33> m_gameId{};
    std::array<std::int32_t, 4> m_dice{};
    std::int32_t m_stateFlags = 0;
    std::uint32_t m_stateStamp = 0;
    std::int32_t m_currentChair = -1;
    std::uint32_t m_turnStamp = 0;
    std::uint32_t m_turnStamp2 = 0;
    std::uint32_t m_gameStartTick = 0;
    std::int32_t m_baseStake = 0;
    std::int32_t m_multiplier = 0;
    std::int32_t m_resultFlags = 0;
    std::uint32_t m_resetStamp = 0;
    std::vector<std::uint8_t> m_savedResult; // the host's result buffer
    std::int32_t m_savedResultWord = -1;
};
