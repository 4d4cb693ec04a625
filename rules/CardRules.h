#pragma once

#include <array>
#include <span>
#include <string>

#include "rules/DealRecords.h"
#include "rules/TrickLogic.h"

namespace rules
{

// Chair option bits that switch this game's variants on (every chair's word must hold the bit).
constexpr int kVariantPartners = 16;   // two sides: the holders of 49 and 9 against the rest
constexpr int kVariantExposeJack = 32; // only the jack of diamonds may be exposed
constexpr int kVariantExposeAll = 64;  // all four special cards may be exposed

constexpr int kExposureUndecided = 0;
constexpr int kExposureDeclined = 1; // any non-zero state other than 2
constexpr int kExposed = 2;

constexpr int kResultOver = 1;
constexpr int kResultAllHearts = 0x10;
constexpr int kResultAllPoints = 0x20;

// The host's level titles by level index (GBK); missing entries give an empty title.
using LevelTitleMap = std::span<const std::string>;

} // namespace rules

// This game's layer: 52 cards without trumps or levels, points in the hearts and three special
// cards, four special cards that can be exposed, a fixed first lead and an early end once every
// scoring card is out. The client builds one on the stack for each check; the server's table keeps
// one for its life. Table-layer settlement, levels and deposits that the game relies on live here
// too (CardRulesSettle.cpp), records in CardRulesRecords.cpp.
class CCardRules : public CTrickLogic
{
public:
    explicit CCardRules(const rules::RulesParams& params = rules::StandardParams());
    ~CCardRules() override;

    int SuitOf(int id) const override { return rules::CardSuit(id); }
    int RankOf(int id) const override { return rules::CardRank(id); }
    int GetTrumpSuit() override { return -1; }
    int NextTrumpSuit(rules::RecordIn) override { return -1; }
    int IsTrumpRank(int, int, int, int, int) override { return 0; }
    int IsTrump(int, int, int, int) override { return 0; }
    // Follows suit in hand order, but keeps the special cards back while other cards will do.
    int PickFollowCards(const std::int32_t* hand, int count, std::int32_t* out, int ledSuit, int n,
                        const std::int32_t* ledCards, int trump, int level) override;

    // Deal flow.
    void ResetState(bool full) override;
    int OnHandDealt() override;
    int AssignSides() override;
    int IsSameSide(int a, int b) const override;
    int StartFirstTurn() override;
    int ChooseMainChair() override;
    int ChooseNextMainChair(rules::RecordIn, int) override { return m_mainChair; }
    int ChooseDealStartChair() override { return 0; }
    int ChooseNextDealStartChair() override { return 0; }
    int ChooseFirstLeader() override;
    int EnterFirstPhase() override;
    int PickAutoLeadCard(int chair) const override;
    int RemovePlayedCards(int chair, const std::int32_t* list) override;
    int CheckPlay(int chair, const std::int32_t* selection, int count, int value,
                  std::int32_t* out) override;
    int CheckDealEnd(int chair) override;
    virtual int NotePigSheepHolders(int chair, const std::int32_t* list);
    // The exposure request body: chair at offset 12, card ids from 16, their count at 36.
    virtual int ValidateExposure(rules::RecordIn request) const;
    static int ExposureIndex(int card);

    // Points and scores.
    int CardPoints(int id) const override;
    int TrickPoints(int chair, const std::int32_t* list, int value) override;
    int ScoreTakenCards() override;
    int SettleScores(rules::RecordIn result, int value, std::int32_t* scoreChanges,
                     std::int32_t* silverChanges) override;
    int ChairShare(int i, int j, int amount) const override;
    int AddLevelScores(rules::RecordIn, int, int, std::int32_t*) override { return 0; }
    int GetLevelChange(rules::RecordIn, int, int&) const override { return 0; }

    // Records (the layers' blocks in their order: trick, table, game).
    int GetStartRecordSize() const override { return rules::GameStartRecord::kSize; }
    int FillStartRecord(rules::RecordOut& out, int chair) override;
    int FillStartRecord(rules::GameStartRecord& r, int chair, bool withoutHand);
    int GetSnapshotSize() const override { return rules::GameSnapshotRecord::kSize; }
    int FillSnapshot(rules::RecordOut& out, int chair) const override;
    int FillSnapshot(rules::GameSnapshotRecord& r, int chair, bool withoutHand) const;
    int GetStateRecordSize() const override { return rules::TableStateRecord::kSize; }
    int FillStateRecord(rules::RecordOut& out) const override;
    int FillStateRecord(rules::TableStateRecord& r, int chair, bool withoutHand) const;
    int GetResultRecordSize() const override { return rules::GameResultRecord::kSize; }
    int FillResultRecord(rules::RecordOut& out) override;
    int FillResultRecord(rules::GameResultRecord& r, int a, int b);

    // Settlement, levels and deposits.
    virtual int LevelsAfter(const std::int32_t* scores, const std::int32_t* changes,
                            std::int32_t* out) const;
    virtual int FillLevelTitles(rules::GameResultRecord& r, rules::LevelTitleMap titles) const;
    virtual int FillStake(rules::GameResultRecord& r) const;
    virtual int SumChairs(const std::int32_t* values) const;
    virtual int LimitLosses(const std::int32_t* deposits, std::int32_t* changes) const;
    virtual int TakeFees(rules::GameResultRecord& r) const;
    virtual int TakeFeesByDeposit(const std::int32_t* deposits, std::int32_t* after,
                                  std::int32_t* fees) const;
    virtual int FeeLimitPercent() const { return 5; }
    virtual int CheckSettlement(std::int32_t* changes, std::int32_t* fees, int totalFee) const;
    virtual int ApplyResult(const rules::GameResultRecord& r);
    virtual int VoidResult(rules::GameResultRecord& r) const;
    virtual int FillLogEntries(const rules::GameResultRecord& r, int value,
                               std::span<rules::LogEntry> entries) const;
    virtual int SettlementHook(std::int32_t* scoreChanges);
    virtual int AddUnitScores(const std::int32_t* a, const std::int32_t* b, std::int32_t* c,
                              std::int32_t* d) const;
    virtual int FillScoresBefore(rules::GameResultRecord& r) const;
    virtual int RecentlyJoined(int chair, int seconds) const;
    virtual int LossOfChair(int chair, int amount, int& fee) const;
    virtual int ShareOfAmount(int receiver, int payer, int amount) const;
    // The score-update body; empty (0) unless every chair carries mark 1.
    virtual int FillScoreUpdate(rules::Bytes& out, rules::LevelTitleMap titles) const;
    virtual int AnyMatchOption() const;
    virtual int NotAllBit4() const { return !m_summaryBit4; }
    virtual int SilverAlarm(const rules::GameResultRecord& r) const;
    virtual int AnyOption400() const { return AnyChairOption(0x400); }
    virtual int AnyOption80000() const { return AnyChairOption(0x80000); }
    virtual int AnyOption200() const { return AnyChairOption(0x200); }
    virtual int HostBlockFlagA() const;
    virtual int HostBlockFlagB() const { return HostBlockFlagA(); }
    virtual int HostHook() { return 1; }
    // Fills, settles and applies (or voids) a deal; the record is kept for ReplayResult.
    virtual int CloseGame(rules::GameResultRecord& r, int a, int b, bool voidDeal,
                          rules::LevelTitleMap titles);
    virtual int FillLog(const rules::GameResultRecord& r, int value, rules::LogHeader& header,
                        std::span<rules::LogEntry> entries) const;
    virtual int AddPlayedMinutes(std::span<const rules::LogEntry> entries);
    virtual int ReplayResult(std::span<const rules::LogEntry> entries, int value,
                             rules::LevelTitleMap titles);
    virtual int LookupUserWord(int userId, int word) const;
    virtual int GameWithin(int seconds) const;
    virtual int LossReductionEnabled() const { return 0; }
    virtual int ReduceLosses(std::int32_t* changes);
    virtual int ReduceLoss(int amount) const;
    virtual int GetLossReductionTable(int& chance, int* shares, int* cuts, int n) const;
    virtual int ReportReductions(std::int32_t* userIds, std::int32_t* amounts) const;

    // The host's side: exposures, exit requests, host words and marks.
    void SetExposure(int index, int state, int chair);
    int ExposureState(int index) const { return ValidIndex4(index) ? m_exposure[index] : 0; }
    int ExposureChair(int index) const { return ValidIndex4(index) ? m_exposureChair[index] : -1; }
    void AddExitRequest(int chair);
    void SetHostWord(int block, int chair, int value);
    void AddMark(int chair, int bits);
    void SetJoinCheck(bool on) { m_joinCheck = on; }

    // Read access.
    bool Variant(int bit) const;
    int SidePoints(int side) const { return ValidIndex4(side) ? m_sidePoints[side] : 0; }
    int FirstLeadMade() const { return m_firstLeadMade; }
    int QueenPlayer() const { return m_queenPlayer; }
    int JackPlayer() const { return m_jackPlayer; }
    int Collector() const { return m_collector; }
    int SuitLed(int suit) const { return ValidIndex4(suit) ? m_suitLed[suit] : 0; }
    std::uint32_t StartStamp() const { return m_startStamp; }
    int BaseStakeValue() const { return m_baseStake; }
    int Multiplier() const { return m_multiplier; }
    bool SilverActive() const { return m_summaryBit4 && m_multiplier != 0; }

private:
    static bool ValidIndex4(int i) { return i >= 0 && i < 4; }
    int AnyChairOption(int bit) const
    {
        return rules::AnyHasFlag(m_chairOptions.data(), ChairCount(), bit);
    }
    int FirstLeadCard() const;
    template <class R> void FillDealHead(R& r) const;
    bool HeldBackSpecial(int chair, int card) const;
    int ChairPoints(int chair) const;

    std::array<std::int32_t, 4> m_exposure{};
    std::array<std::int32_t, 4> m_exposureChair{};
    std::array<std::int32_t, 4> m_sidePoints{};
    std::int32_t m_firstLeadMade = 0;
    std::int32_t m_queenPlayer = -1;
    std::int32_t m_jackPlayer = -1;
    std::int32_t m_collector = -1;
    std::uint32_t m_startStamp = 0;
    std::array<std::int32_t, 4> m_exitRequests{};
    std::array<std::int32_t, 4> m_suitLed{};
    bool m_joinCheck = false;
};
