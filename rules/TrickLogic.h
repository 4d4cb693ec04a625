/*
 * Declares the rules layer that sits on the plain card logic and adds trumps, levels, the kitty
 * and the trick in progress. Its members share one set of state: the trump suit and level rank,
 * the call records and the arrays of recorded plays. The classification and comparison methods
 * take trump and level as arguments, so they can be asked about values other than the stored ones.
 * Nearly every step is virtual, and the small inline bodies are defaults that a game layer may
 * replace.
 */
#pragma once

#include <array>
#include <cstdint>

#include "rules/CardLogic.h"
#include "rules/HintLists.h"

namespace rules
{

// A forward declaration is enough because only a pointer to the sink is named here; its full
// definition is needed just where it is used.
class LogSink;

// A trump call as the host hands it over: the caller's chair and the five words of the request
// (word 1 the called suit, 4 for jokers; word 2 the shown card's rank; word 3 the cards shown,
// 0 for a pass).
struct TrumpCall {
    // Chairs count from 0, so -1 marks a call that no chair has been filled in for.
    std::int32_t chair = -1;
    // Zero-filled, so an untouched call shows 0 cards and reads as a pass.
    std::array<std::int32_t, 5> words{};
};

// Play types; the numbers travel in play requests.
enum PlayTypeId : int {
    // Renumbering would change the meaning of requests already agreed between both ends. The
    // numbers are not consecutive, so they cannot index a table directly.
    kPlayNone = 0,
    kPlaySingle = 1,
    kPlayPair = 2,
    kPlayTriple = 4,
    kPlayPairTractor = 16,
    kPlayTripleTractor = 32,
    kPlayThrow = 256,
};

// Lies outside the -1, 0 and 1 of an ordinary comparison such as CompareCallSuits. A plain test
// for a negative result would also catch it, so test for this value first.
constexpr int kNotComparable = -2;

} // namespace rules

// Third layer: trumps, levels, trump calling, the current trick and its winner, the kitty, and
// the classification and legality of plays (faces compared by effective suit). Everything the
// client checks on a click works on fixed arrays and allocates nothing.
//
// Trick flow: for each play the host calls RecordPlay, TrickPoints, then AdvanceTurn; the
// trick is under way while plays of it are recorded and it is not complete. UpdatePlayFlags and
// CheckDealEnd decide that from the recorded plays, so their place in that order does not matter.
class CTrickLogic : public CCardLogic
{
public:
    explicit CTrickLogic(const rules::RulesParams& params);
    ~CTrickLogic() override;

    // Stores the address only, so the sink has to stay alive for as long as it is set here.
    void SetLogSink(rules::LogSink* sink) { m_log = sink; }

    void ResetState(bool full) override;
    int StartGame(int& chair, const rules::StartParams& start) override;
    int EndGame(rules::RecordIn result, int value) override;
    int ResultFlagA(rules::RecordIn result) const override;
    int ResultFlagB(rules::RecordIn result) const override;
    int MayStart() const override;
    int EnterFirstPhase() override;
    int AddLevelScores(rules::RecordIn result, int, int, std::int32_t* scoreChanges) override;
    int MainSideWon(rules::RecordIn result, int, int chair) const override;
    int IsDealRunning(int count) const override;
    int GetTimedOutChair(int chair, int seconds) const override;
    int MakeAutoPlay(int chair, std::int32_t* cards, std::int32_t& type,
                     std::int32_t& count) override;
    int MakeCard(int suit, int rank) const override;
    int UpdatePlayFlags() override;
    int AdvanceTurn() override;
    int RecordPlay(int chair, const std::int32_t* list, int type) override;
    int TrickPoints(int chair, const std::int32_t* list, int value) override;
    int CheckDealEnd(int chair) override;
    // The selection is read-only; anything handed back in list form goes through out, which the
    // caller must provide.
    int CheckPlay(int chair, const std::int32_t* selection, int count, int value,
                  std::int32_t* out) override;

    // Trick layer operations.
    virtual int AttackersWonLastTrick() const;
    // Takes attackersWon by value, while ApplyLevelChanges and GetLevelChange take it by reference
    // and may rewrite it. The value passed here therefore depends on whether those calls came
    // before.
    virtual int NextMainChair(rules::RecordIn result, int value, int attackersWon);
    // The default factor of 1 leaves kitty points as they are: 20 points stay 20.
    virtual int KittyMultiplier() const { return 1; }
    virtual int ApplyLevelChanges(rules::RecordIn result, int value, int& attackersWon, int& wraps);
    // Being const, it can work out a change but not store it in m_levels; ApplyLevelChanges and
    // AdvanceLevel are the non-const counterparts.
    virtual int GetLevelChange(rules::RecordIn result, int value, int& attackersWon) const;
    virtual int AdvanceLevel(int chair, int n, int& wraps);
    // The default answers 0 for every chair and level, so no level is special until a game layer
    // overrides it.
    virtual int LevelStopTest(int /*chair*/, int /*level*/) const { return 0; }
    // The default hands the level back unchanged and ignores the chair; an override can substitute
    // another level.
    virtual int KeepNewLevel(int /*chair*/, int level) const { return level; }
    virtual int CopyPlayOfChair(int chair, std::int32_t* out) const;
    // Gives 3 whatever m_trumpSuit holds. Use TrumpSuit() to read the stored suit, which starts at
    // 0.
    virtual int GetTrumpSuit() { return 3; }
    virtual int StartLevelRank() const;
    virtual int InitLevels();
    virtual int NextTrumpSuit(rules::RecordIn) { return 3; }
    virtual int NextLevelRank(rules::RecordIn result) const;
    virtual int EnterKittyPhase();
    virtual int EnterPlayPhase();
    // The banker takes the turn, whoever leads a game layer's first trick.
    virtual int StartTurnAfterCalling() { return CTableLogic::StartFirstTurn(); }
    // The qualified name switches off virtual dispatch, here and in StartTurnAfterCalling. Written
    // without CTableLogic::, the call would reach a derived StartFirstTurn and could give the turn
    // to a different chair.
    virtual int StartTurnAfterKitty() { return CTableLogic::StartFirstTurn(); }
    virtual int KittyPoints(const std::int32_t* list) const;
    virtual int AttackersPoints() const;
    virtual int ValidateTrumpCall(const rules::TrumpCall& call);
    virtual int CloseTrumpCalling();
    // Ranks calls by suit number alone: jokers (4) against suit 3 give 1, suit 1 against suit 2
    // gives -1, and equal suits give 0. The number of cards shown plays no part here.
    virtual int CompareCallSuits(int a, int b) const { return a == b ? 0 : (a > b ? 1 : -1); }
    virtual int BankerAfterCalling() const;
    virtual int FinishKitty(const std::int32_t* buried);
    virtual int GiveKittyToBanker();
    // The 32 ids become the kitty; 0 when the banker does not hold the buried cards.
    virtual int BuryKitty(const std::int32_t* buried);

    // Classification and legality. Lists are read within kListSize entries.
    virtual int PlayTypeChecked(const std::int32_t* list, int count, int trump, int level);
    virtual int PlayType(const std::int32_t* list, int count, int trump, int level);
    virtual int TractorTypeOfWidth(int width) const;
    // Widths need converting because they differ from type numbers: kPlayTriple is 4, not 3.
    virtual int GroupTypeOfWidth(int width) const;
    // A counts array is indexed by face and holds how many of each are present, while a list holds
    // card ids. Both are passed as pointers to the same integer type, so the compiler does not
    // notice a mix-up.
    virtual int IsNOfAKind(const std::int32_t* counts, int n) const;
    virtual int IsTractorOfWidth(const std::int32_t* counts, int minGroups, int width, int trump,
                                 int level);
    virtual int IsConsecutiveGroups(const std::int32_t* counts, int minGroups, int width, int trump,
                                    int level);
    // The selection list must be at least handCount entries long (padded with -1).
    virtual int IsLegalFollow(const std::int32_t* hand, int handCount,
                              const std::int32_t* selection, int selectionCount, int ledSuit,
                              int ledCount, const std::int32_t* ledCards, int trump, int level);
    virtual int PickFollowCards(const std::int32_t* hand, int count, std::int32_t* out, int ledSuit,
                                int n, const std::int32_t* ledCards, int trump, int level);
    virtual int CountSuitInFaces(const std::int32_t* counts, int suit, int trump, int level);
    virtual int CountSuitInList(const std::int32_t* list, int count, int suit, int trump,
                                int level);
    virtual int EffectiveSuitOfFace(int face, int trump, int level);
    // Takes a card id where EffectiveSuitOfFace takes a face. Both are plain ints, so passing the
    // wrong kind still compiles.
    virtual int EffectiveSuit(int id, int trump, int level);
    virtual int SuitOfFaces(const std::int32_t* counts, int trump, int level);
    virtual int NumberOfSuits(const std::int32_t* list, int count, int trump, int level);
    virtual int IsTrumpRank(int suit, int rank, int variant, int trump, int level);
    virtual int IsTrump(int suit, int rank, int trump, int level);
    virtual int CompareCards(int a, int b, int trump, int level);
    virtual int CompareFaces(int a, int b, int firstWins, int variant, int trump, int level);
    virtual int CompareCardIds(int a, int b, int firstWins, int variant, int trump, int level);
    // Works on suit and rank already split from the faces, a pair for each side; FaceSuit and
    // FaceRank do that split.
    virtual int CompareTrumpRankFaces(int sa, int ra, int sb, int rb, int firstWins, int variant,
                                      int trump, int level);
    virtual int CompareTrumpSuitFaces(int sa, int ra, int sb, int rb, int firstWins, int variant,
                                      int trump, int level);
    virtual int ComparePlainFaces(int sa, int ra, int sb, int rb, int firstWins, int variant,
                                  int trump, int level);
    virtual int AreConsecutiveFaces(int a, int b, int variant, int trump, int level);
    virtual int AreConsecutiveTrumpRankFaces(int sa, int ra, int sb, int rb, int variant, int trump,
                                             int level);
    virtual int AreConsecutiveTrumpFaces(int sa, int ra, int sb, int rb, int variant, int trump,
                                         int level);
    virtual int AreConsecutivePlainFaces(int sa, int ra, int sb, int rb, int trump, int level);
    virtual int IsLevelGap(int ra, int rb, int level) const;
    virtual int IsOffSuitLevelFace(int suit, int rank, int flag, int trump, int level);
    virtual int HighestFace(const std::int32_t* counts, int variant, int trump, int level);
    virtual int TopPlainFaceOfTrumpSuit(int variant, int trump, int level);
    virtual int NextPlainFaceOfTrumpSuit(int face, int variant, int trump, int level);
    virtual int NextNonTrumpFace(int face, int trump, int level);
    virtual int LowestFace(const std::int32_t* counts, int variant, int trump, int level);
    virtual int LowestCard(const std::int32_t* list, int count, int variant, int trump, int level);
    virtual int ComparePlayFaces(const std::int32_t* a, int typeA, const std::int32_t* b, int typeB,
                                 int trump, int level);
    virtual int ComparePlayLists(int count, const std::int32_t* a, int typeA, const std::int32_t* b,
                                 int typeB, int trump, int level);
    virtual int TrickWinner();

    // Throws, structures and hint lists.
    using HandCounts = std::array<std::array<std::int32_t, rules::kListSize>, rules::kMaxChairs>;
    virtual int CheckThrowFaces(const std::int32_t* thrown, int chair, const HandCounts& hands,
                                int makeForced, std::int32_t* out, int trump, int level);
    virtual int CheckThrow(const std::int32_t* list, int chair, const HandCounts& hands,
                           int makeForced, std::int32_t* out, int trump, int level);
    // Unlike the tractor tests above, this takes counts as writable. Pass a copy when the original
    // counts are still needed afterwards.
    virtual int TakeTractor(int minGroups, int width, std::int32_t* counts, int suit,
                            std::int32_t* out, int take, int& runLength, int trump, int level);
    virtual int FindTractor(int minGroups, int width, std::int32_t* counts, int suit,
                            std::int32_t* out, int take, int& runLength, int trump, int level);
    virtual int TakeGroup(int width, std::int32_t* counts, int suit, std::int32_t* out, int take,
                          int trump, int level);
    virtual int CompareTractorFaces(const std::int32_t* a, const std::int32_t* b, int trump,
                                    int level);
    virtual int CompareGroupFaces(const std::int32_t* a, const std::int32_t* b, int trump,
                                  int level);
    virtual int MatchThrowFollow(int count, const std::int32_t* lead, int leadType,
                                 const std::int32_t* follow, int followType, std::int32_t* out,
                                 int& outType, int trump, int level);
    virtual int FollowsStructure(const std::int32_t* led, int ledSuit, const std::int32_t* hand,
                                 std::int32_t* selection, int pick, int trump, int level);
    virtual int FollowsStructureList(const std::int32_t* ledCards, int count, int ledSuit,
                                     const std::int32_t* hand, std::int32_t* selection, int pick,
                                     int trump, int level);
    virtual int BuildHintLists(const std::int32_t* counts, int suit, rules::HintLists& lists,
                               int trump, int level);
    // Empties the caller's lists in place; the object itself remains and can be filled again.
    virtual void FreeHintLists(rules::HintLists& lists) { lists.Clear(); }
    virtual int HasStructure(const rules::HintLists& lists, int firstBucket, int width) const;
    virtual int TakeStructure(rules::HintLists& lists, int firstBucket, int width,
                              std::int32_t* out, int suit, int trump, int level);
    virtual int TakeCoveringStructure(rules::HintLists& lists, int firstBucket, int width,
                                      const std::int32_t* wanted, int suit, int trump, int level);
    // The node must be a valid iterator into the given bucket of these same lists. Do not reuse it
    // after the call without knowing that its element is still there.
    virtual int RemoveFromStructure(rules::HintLists& lists, int bucket, int groups,
                                    rules::HintLists::Bucket::iterator node, std::int32_t* moved,
                                    const std::int32_t* wanted, int suit, int trump, int level);
    virtual int HintListsTotal(const rules::HintLists& lists) const;
    virtual int SumHintLists(const rules::HintLists& lists, std::int32_t* out) const;
    virtual int CountFacesWithAtLeast(const rules::HintLists& lists, int n) const;
    virtual int HintListsCover(const rules::HintLists& lists, const std::int32_t* wanted) const;
    virtual int RemoveFromHintLists(rules::HintLists& lists, const std::int32_t* wanted, int suit,
                                    int trump, int level);

    // Read access for hosts, records and tests.
    int TrumpSuit() const { return m_trumpSuit; }
    int LevelRank() const { return m_levelRank; }
    // An invalid chair gives 0 instead of an out-of-range read. Levels also start at 0, so that
    // result alone does not prove the chair was wrong.
    int Level(int chair) const { return IsValidChair(chair) ? m_levels[chair] : 0; }
    int LedSuit() const { return m_ledSuit; }
    int CardsLed() const { return m_cardsLed; }
    int WinnerIndex() const { return m_winnerIndex; }
    // Only the array bounds are checked, not how many plays are recorded. An index past the
    // recorded plays gives whatever the slot holds, at first 0, which looks like chair 0.
    int TrickChair(int index) const { return ValidIndex(index) ? m_trickChairs[index] : -1; }
    int Passes() const { return m_passes; }
    int LastCaller() const { return m_lastCaller; }
    int ShownCards() const { return m_shownCards; }
    // Points into this object's own storage: do not free it, do not keep it beyond the object's
    // life, and expect its contents to change with the kitty.
    const std::int32_t* Kitty() const { return m_kitty.data(); }
    void SetLevelGoal(int goal) { m_levelGoal = goal; }
    // Reads m_playsMade, whereas TrickOpen reads m_recorded and also turns false once every chair
    // has played, so the two are not interchangeable.
    bool TrickUnderWay() const { return m_playsMade > 0; }

protected:
    // Tests against the arrays' capacity, not ChairCount(), so it accepts slots that a smaller
    // table does not use.
    static bool ValidIndex(int index) { return index >= 0 && index < rules::kMaxChairs; }
    static int FirstUsedFace(const std::int32_t* counts); // index >= 1, or -1
    // Plays of the current trick are recorded and it still waits for some.
    bool TrickOpen() const { return m_recorded > 0 && m_recorded < ChairCount(); }
    void Log(const char* text, int chair) const;
    int MinGroups(int width) const;
    // Faces are numbered suit by suit. If a suit had 16 faces, face 35 would be suit 2 (35 / 16)
    // and rank 3 (35 % 16). Check for -1 first: integer division turns it into suit 0, a seemingly
    // valid answer.
    int FaceSuit(int face) const { return face / m_params.facesPerSuit; }
    int FaceRank(int face) const { return face % m_params.facesPerSuit; }

    rules::LogSink* m_log = nullptr;
    std::int32_t m_levelGoal = 0;
    std::int32_t m_trumpSuit = 0;
    std::int32_t m_levelRank = 0;
    std::array<std::int32_t, rules::kMaxChairs> m_levels{};
    std::int32_t m_passes = 0;
    // -1 means nobody, because 0 is a real chair.
    std::int32_t m_lastCaller = -1;
    // One row per chair, each with the same five-word shape as TrumpCall::words.
    std::array<std::array<std::int32_t, 5>, rules::kMaxChairs> m_callRecords{};
    std::int32_t m_shownCards = 0;
    std::int32_t m_winnerIndex = 0;
    std::int32_t m_cardsLed = 0;
    std::int32_t m_ledSuit = 0;
    // With four chairs, TrickOpen is false at 0, true from 1 to 3 and false again at 4.
    std::int32_t m_recorded = 0; // plays recorded in the current trick, chairs when complete
    // Slots follow the plays, not the chairs, so the chair has to be stored. The same slot in
    // m_trickTypes and m_trickCards belongs to the same play; change the three together.
    std::array<std::int32_t, rules::kMaxChairs> m_trickChairs{};
    std::array<std::int32_t, rules::kMaxChairs> m_trickTypes{};
    // Starts filled with 0, not with the -1 used to pad lists, so a row means something only once
    // a play has been recorded in it.
    std::array<std::array<std::int32_t, rules::kListSize>, rules::kMaxChairs> m_trickCards{};
};
