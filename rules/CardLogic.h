#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "rules/TableLogic.h"

namespace rules
{

enum CardStatus : std::int32_t {
    kInDeck = 0,
    kHeld = 1,
    kPlayed = -1,
    kBuried = 2,
    kPicked = -2, // only in temporary copies of the deck
};
constexpr int kUnknownStatus = -999999;
constexpr int kMaxBids = 32;
constexpr int kMaxKitty = 32;

// One card of the deck, in deck order (seven words in the state record).
struct CardEntry {
    std::int32_t id = -1;
    std::int32_t suit = 0;
    std::int32_t rank = 0;
    std::int32_t status = kInDeck;
    std::int32_t owner = -1;
    std::int32_t unused1 = -1;
    std::int32_t unused2 = 0;
};

struct BidEntry {
    std::int32_t chair = -1;
    std::int32_t pass = 0;
    std::int32_t amount = 0;
};

} // namespace rules

// Second layer: the deck with each card's owner and status, per-chair face counts, shuffle and
// deal, the kitty, bids, taken scoring cards and the card queries. Suit and rank come from SuitOf
// and RankOf, which stay generic here and are given by the game layer.
class CCardLogic : public CTableLogic
{
public:
    explicit CCardLogic(const rules::RulesParams& params);
    ~CCardLogic() override;

    void ResetState(bool full) override;
    int DealHand() override;
    int EndGame(rules::RecordIn result, int value) override;
    int GetRoundCounter(rules::RecordIn result) override;

    // Fills the chair's automatic play (64 card ids, its type and count); 1 when done.
    virtual int MakeAutoPlay(int chair, std::int32_t* cards, std::int32_t& type,
                             std::int32_t& count);
    virtual int AssignBankerSides();
    virtual int DealStartIndex() { return 0; }
    virtual int TurnedCardPosition() { return m_params.cardCount / 2; }
    virtual int TurnedCard() { return CardAtEntry(m_turnedCardPos); }
    virtual int ChooseDealStartChair() { return rules::RandomBelow(ChairCount()); }
    virtual int ChooseFirstLeader() { return m_mainChair; }
    virtual int ChooseNextDealStartChair() { return rules::RandomBelow(ChairCount()); }
    virtual int ChooseNextFirstLeader() { return m_mainChair; }
    virtual int NoTrickPending() const { return (m_stateFlags & rules::kStateTrickOpen) == 0; }
    virtual int PreviousChairWithCards(int chair) const;
    virtual int Shuffle();
    virtual int BuildDeck(const std::int32_t* ids, int n);
    // Test deals from test.ini beside the program; returns how many entries were set.
    virtual int TestDeal(std::int32_t* ids);
    virtual int TestDealValue(const char* key, int value);
    virtual int CardsPerChair() const;
    virtual int Deal();
    virtual int DeckIsComplete() const;
    virtual int EntryIndexOfCard(int id) const;
    virtual int CardAtEntry(int position) const;
    virtual int CardsHeld(int chair) const;
    virtual int ChairHoldsCard(int chair, int id) const;
    virtual int ChairHoldsList(int chair, const std::int32_t* list) const;
    virtual int ChairHoldsCards(int chair, const std::int32_t* list, int n) const;
    virtual int HandOfChair(int chair, std::int32_t* out, int length) const;
    virtual int PickAutoLeadCard(int chair) const;
    virtual int HolderOfCard(int id) const;
    virtual int StatusOfCard(int id) const;
    virtual int SetStatusOfCard(int id, int value);
    virtual int SetOwnerOfCard(int id, int value);
    virtual int MoveHeldCard(int id, int chair);
    virtual int RemovePlayedCards(int chair, const std::int32_t* list);
    virtual int DecFaceCountOfCard(int chair, int id);
    virtual int IncFaceCountOfCard(int chair, int id);
    virtual int DecFaceCount(int chair, int position);
    virtual int IncFaceCount(int chair, int position);
    virtual int IsTurnedCardFace(int id) const;
    // Adds one per card of the deck at its face index; ids outside the deck are ignored.
    virtual int FaceCountsOfList(const std::int32_t* list, int n, std::int32_t* counts) const;
    virtual int CardsOfFaces(const std::int32_t* counts, const std::int32_t* hand, int n,
                             std::int32_t* out) const;
    virtual int PickCardsByFaces(const std::int32_t* counts, std::int32_t* out, int chair) const;
    virtual int TakeHeldCardOfFace(std::vector<rules::CardEntry>& deck, int chair, int face) const;
    virtual int CardOfFace(int suit, int rank) const;
    virtual int FaceOfCard(int id) const;
    virtual int CountFaces(const std::int32_t* counts) const;
    virtual int CountRankFaces(const std::int32_t* counts) const;
    virtual int FaceTotal(const std::int32_t* counts) const;
    virtual int RankFaceTotal(const std::int32_t* counts) const;
    virtual int FirstFace(const std::int32_t* counts) const;
    virtual int FirstRankFace(const std::int32_t* counts) const;
    virtual int SuitOf(int /*id*/) const { return 0; }
    virtual int RankOf(int id) const { return id + 1; }
    virtual int MakeCard(int /*suit*/, int /*rank*/) const { return -1; }
    virtual int EqualExceptBits(int a, int b, int mask) const { return (a & ~mask) == (b & ~mask); }
    virtual int BeforePlayHook(int /*chair*/, const std::int32_t* /*list*/) { return 1; }
    virtual int RecordPlay(int /*chair*/, const std::int32_t* /*list*/, int /*type*/) { return 1; }
    virtual int UpdatePlayFlags() { return SetStateFlags(rules::kStatePlaying); }
    // Moves the turn backwards to the next chair holding cards; -1 when none holds any.
    virtual int AdvanceTurn();
    virtual int AfterPlayHook() { return 1; }
    virtual int ListPoints(const std::int32_t* list) const;
    virtual int PlayPointsHookA() { return 0; }
    virtual int PlayPointsHookB() { return 0; }
    virtual int TrickPoints(int chair, const std::int32_t* list, int value);
    virtual int CardPoints(int id) const;
    virtual int CheckDealEnd(int /*chair*/)
    {
        m_resultFlags = 0;
        return 0;
    }
    virtual int Bid(int chair, int pass, int amount, int& done);
    virtual int CloseBidding();
    virtual int BidHook() { return 1; }
    virtual int TurnTimedOut() const;
    // 1 with the selection copied to out (64 entries); the upper layers refuse with 0 or force -1.
    virtual int CheckPlay(int chair, const std::int32_t* selection, int count, int value,
                          std::int32_t* out);

    // Read access for hosts, records and tests.
    const std::vector<rules::CardEntry>& Deck() const { return m_deck; }
    const std::int32_t* FaceCountsOf(int chair) const
    {
        return IsValidChair(chair) ? m_faceCounts[chair].data() : nullptr;
    }
    int FirstReceivingChair() const { return m_firstReceivingChair; }
    int FirstLeader() const { return m_firstLeader; }
    int PlaysMade() const { return m_playsMade; }
    int BidCount() const { return m_bidCount; }
    int WinningBid() const { return m_winningBid; }
    int TakenCount(int chair) const { return IsValidChair(chair) ? m_takenCount[chair] : 0; }
    const std::int32_t* TakenCards(int chair) const
    {
        return IsValidChair(chair) ? m_taken[chair].data() : nullptr;
    }

protected:
    using Row = std::array<std::int32_t, rules::kListSize>;

    int ValidFace(int face) const { return face >= 0 && face < rules::kListSize; }
    bool IsCompleteOrder(const std::int32_t* ids) const;

    std::int32_t m_firstReceivingChair = -1;
    std::int32_t m_firstLeader = -1;
    std::vector<rules::CardEntry> m_deck;
    std::array<Row, rules::kMaxChairs> m_faceCounts{};
    std::array<std::int32_t, rules::kMaxKitty> m_kitty{};
    std::int32_t m_bidCount = 0;
    std::array<rules::BidEntry, rules::kMaxBids> m_bids{};
    std::int32_t m_winningBid = 0;
    std::int32_t m_dealStartIndex = 0;
    std::int32_t m_turnedCardPos = -1;
    std::int32_t m_turnedCard = -1;
    std::int32_t m_trickPoints = 0;
    std::array<Row, rules::kMaxChairs> m_taken{};
    std::array<std::int32_t, rules::kMaxChairs> m_takenCount{};
    std::uint32_t m_lastRemovalStamp = 0;
    std::int32_t m_playsMade = 0;
};
