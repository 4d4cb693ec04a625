/*
 * Keeps one hand of a card game as a shuffled deck whose entries carry each card's id, suit, rank,
 * status and owner. DealHand builds the deck and gives out the cards; the later queries and moves
 * read or change those entries. A table of face counts per chair runs beside the deck, so code
 * that changes who holds a card has to update both, as Deal and MoveHeldCard do. Bidding settles
 * the main chair and the winning bid, and CloseBidding then turns them into sides and the first
 * turn. Chairs, turns and the closing of a game build on CTableLogic.
 */
#include "rules/CardLogic.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/core/Paths.h"
#include "platform/core/Profile.h"
#include "platform/core/Tick.h"

using namespace rules;

namespace
{

constexpr const char* kTestFile = "test.ini";
constexpr const char* kTestSection = "Card";
constexpr int kMaxTestParts = 514;

std::string TestFilePath()
{
    return plat::ResolveNoCase(plat::JoinPath(plat::ProgramDir(), kTestFile));
}

// Tests by opening for reading, so a file that exists but cannot be read counts as missing.
bool FileExists(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

} // namespace

// The qualified name picks exactly this class's reset, which runs the base's first; the members of
// a derived class do not exist yet at this point.
CCardLogic::CCardLogic(const RulesParams& params)
    : CTableLogic(params)
{
    CCardLogic::ResetState(true);
}

CCardLogic::~CCardLogic()
{
    CCardLogic::ResetState(true);
}

// A partial reset keeps the first receiving chair and first leader, because EndGame has already
// chosen them for the next game; only a full reset forgets them. -1 stands for "no chair" or "no
// card".
void CCardLogic::ResetState(bool full)
{
    CTableLogic::ResetState(full);
    if (full) {
        m_firstReceivingChair = -1;
        m_firstLeader = -1;
    }
    m_deck.clear();
    for (auto& row : m_faceCounts)
        row.fill(0);
    m_kitty.fill(0);
    m_bidCount = 0;
    m_bids.fill({});
    m_winningBid = m_params.defaultBid;
    m_dealStartIndex = 0;
    m_turnedCardPos = -1;
    m_turnedCard = -1;
    m_trickPoints = 0;
    for (auto& row : m_taken)
        row.fill(0);
    m_takenCount.fill(0);
    m_lastRemovalStamp = 0;
    m_playsMade = 0;
}

// The order matters: Deal reads the deck, the start index and the first receiving chair set just
// before it. Deal adds to the face counts and Shuffle does not clear them, so they must be zero
// from ResetState when a hand starts.
int CCardLogic::DealHand()
{
    Shuffle();
    m_mainChair = ChooseMainChair();
    m_dealStartIndex = DealStartIndex();
    m_firstReceivingChair = ChooseDealStartChair();
    Deal();
    m_turnedCardPos = TurnedCardPosition();
    m_turnedCard = TurnedCard();
    m_firstLeader = ChooseFirstLeader();
    return 1;
}

// Both chairs are chosen before the base class closes the game, so the choosing methods still see
// the state as play left it.
int CCardLogic::EndGame(RecordIn result, int value)
{
    m_firstReceivingChair = ChooseNextDealStartChair();
    m_firstLeader = ChooseNextFirstLeader();
    return CTableLogic::EndGame(result, value);
}

// Not a plain getter: every call adds the record's level changes to the counter, so calling it
// twice for one result counts that result twice.
int CCardLogic::GetRoundCounter(RecordIn result)
{
    m_roundCounter += RecordWord(result, kResultLevelChanges);
    return m_roundCounter;
}

int CCardLogic::MakeAutoPlay(int, std::int32_t*, std::int32_t&, std::int32_t&)
{
    return 1;
}

// The main chair gets side 0 and all other chairs side 1, so m_mainChair has to be settled before
// this runs.
int CCardLogic::AssignBankerSides()
{
    for (int c = 0; c < ChairCount(); ++c)
        m_side[c] = c == m_mainChair ? 0 : 1;
    return 2;
}

// Steps before it tests, so the given chair is not the first candidate. -1 means that no chair
// reached in ChairCount() steps has cards.
int CCardLogic::PreviousChairWithCards(int chair) const
{
    int c = chair;
    for (int i = 0; i < ChairCount(); ++i) {
        c = PreviousChair(c);
        if (CardsHeld(c) > 0)
            return c;
    }
    return -1;
}

// With n ids, all in range and none repeated, each card must occur once, so no second pass is
// needed. The range tests come first because the id is then used as an index.
bool CCardLogic::IsCompleteOrder(const std::int32_t* ids) const
{
    const int n = m_params.cardCount;
    std::vector<int> seen(static_cast<std::size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
        if (ids[i] < 0 || ids[i] >= n || seen[static_cast<std::size_t>(ids[i])]++)
            return false;
    }
    return true;
}

int CCardLogic::Shuffle()
{
    const int n = m_params.cardCount;
    std::vector<std::int32_t> order(static_cast<std::size_t>(n));
    // The seeds of the player in chair 0 are mixed into the tag as seedA + 10 * seedB, for example
    // 3 and 4 give 43; an empty chair gives 0.
    const UserRecord* first = m_players[0];
    const int tag = first ? first->seedA + first->seedB * 10 : 0;
    RandomPermutation(order.data(), n, tag);
    // A test deck replaces the shuffle only when it names every card exactly once.
    std::vector<std::int32_t> test = order;
    if (TestDeal(test.data()) == n && IsCompleteOrder(test.data()))
        order = test;
    m_deck.clear();
    return BuildDeck(order.data(), n);
}

// Appends, so the caller clears the deck first. The index of an entry is its place in the shuffled
// order and differs from the card id; methods that take a position mean this index.
int CCardLogic::BuildDeck(const std::int32_t* ids, int n)
{
    for (int i = 0; i < n; ++i)
        m_deck.push_back({ids[i], SuitOf(ids[i]), RankOf(ids[i]), kInDeck, -1, -1, 0});
    return n;
}

// With "Made" set, reads ids separated by bars: "5|12|7|" yields 5, 12, 7 and returns 3, with or
// without the last bar. Otherwise it returns 0, which makes Shuffle keep its own order. The ids
// are not checked here; IsCompleteOrder does that.
int CCardLogic::TestDeal(std::int32_t* ids)
{
    const std::string path = TestFilePath();
    const int n = m_params.cardCount;
    if (GetPrivateProfileInt(kTestSection, "Made", 0, path) != 0) {
        std::string total = GetPrivateProfileString(kTestSection, "Total", "", path);
        if (total.size() > 4096)
            total.resize(4096);
        int set = 0;
        std::size_t at = 0;
        for (int part = 0; part < kMaxTestParts && set < n && at < total.size(); ++part) {
            const std::size_t bar = total.find('|', at);
            const std::string piece = total.substr(at, bar == std::string::npos ? bar : bar - at);
            ids[set++] = std::atoi(piece.c_str());
            if (bar == std::string::npos)
                break;
            at = bar + 1;
        }
        return set;
    }
    // Writing the live order out is a tester's switch: only into a test.ini that already exists.
    if (FileExists(path)) {
        std::string total;
        for (int i = 0; i < n; ++i)
            total += std::to_string(ids[i]) + '|';
        WritePrivateProfileString(kTestSection, "Total", total, path);
    }
    return 0;
}

// Follows the same switch as TestDeal. With "Made" set, a missing key yields 0 and not the value
// passed in.
int CCardLogic::TestDealValue(const char* key, int value)
{
    const std::string path = TestFilePath();
    if (GetPrivateProfileInt(kTestSection, "Made", 0, path) != 0)
        return GetPrivateProfileInt(kTestSection, key, 0, path);
    if (FileExists(path))
        WritePrivateProfileString(kTestSection, key, std::to_string(value), path);
    return value;
}

// The division rounds down: 54 cards with a kitty of 3 and 3 chairs give 17 each. Cards left over
// by the rounding stay in the deck with status kInDeck.
int CCardLogic::CardsPerChair() const
{
    return (m_params.cardCount - m_params.kittySize) / ChairCount();
}

// Deals one card per chair and round, moving on with PreviousChair, and then fills the kitty from
// the positions that follow. Returns the kitty size, or 0 for an empty deck.
int CCardLogic::Deal()
{
    const int cards = static_cast<int>(m_deck.size());
    if (cards == 0)
        return 0;
    const int perChair = CardsPerChair();
    int position = m_dealStartIndex;
    const int start = IsValidChair(m_firstReceivingChair) ? m_firstReceivingChair : 0;
    for (int round = 0; round < perChair; ++round) {
        int chair = start;
        for (int i = 0; i < ChairCount(); ++i) {
            // Wraps round the deck and also copes with a negative start: with 54 cards, position
            // 54 becomes 0 and position -1 becomes 53.
            const int at = ((position++ % cards) + cards) % cards;
            m_deck[static_cast<std::size_t>(at)].status = kHeld;
            m_deck[static_cast<std::size_t>(at)].owner = chair;
            IncFaceCount(chair, at);
            chair = PreviousChair(chair);
        }
    }
    // Kitty cards are only noted by id. Their entries keep status kInDeck and enter no face count,
    // so no chair holds them yet.
    for (int k = 0; k < m_params.kittySize; ++k) {
        const int at = ((position++ % cards) + cards) % cards;
        m_kitty[static_cast<std::size_t>(k)] = m_deck[static_cast<std::size_t>(at)].id;
    }
    return m_params.kittySize;
}

// Counts the deck by face, suit * facesPerSuit + rank, and expects one copy per pack. The
// comparison starts at rank 1, so the slot for rank 0 of a suit is not compared.
int CCardLogic::DeckIsComplete() const
{
    std::int32_t counts[kListSize] = {};
    for (const auto& e : m_deck) {
        const int face = e.suit * m_params.facesPerSuit + e.rank;
        if (!ValidFace(face))
            return 0;
        ++counts[face];
    }
    const int F = m_params.facesPerSuit;
    for (int suit = 0; suit * F < m_params.faceKinds; ++suit)
        for (int rank = 1; rank < F; ++rank)
            if (suit * F + rank < kListSize && counts[suit * F + rank] != m_params.packs)
                return 0;
    return 1;
}

int CCardLogic::EntryIndexOfCard(int id) const
{
    if (id < 0)
        return -1;
    for (std::size_t i = 0; i < m_deck.size(); ++i)
        if (m_deck[i].id == id)
            return static_cast<int>(i);
    return -1;
}

int CCardLogic::CardAtEntry(int position) const
{
    if (position < 0 || position >= static_cast<int>(m_deck.size()))
        return -1;
    return m_deck[static_cast<std::size_t>(position)].id;
}

// Sums the face counts instead of walking the deck, so the answer is right only while the counts
// match the held entries.
int CCardLogic::CardsHeld(int chair) const
{
    if (!IsValidChair(chair))
        return 0;
    return SumInts(m_faceCounts[chair].data(), kListSize);
}

int CCardLogic::ChairHoldsCard(int chair, int id) const
{
    if (id < 0)
        return 0;
    for (const auto& e : m_deck)
        if (e.id == id && e.status == kHeld && e.owner == chair)
            return 1;
    return 0;
}

int CCardLogic::ChairHoldsList(int chair, const std::int32_t* list) const
{
    return ChairHoldsCards(chair, list, kListSize);
}

// Negative entries are gaps and are skipped. A list with no card at all, or with a card named
// twice, is refused, so a single held card cannot stand for two.
int CCardLogic::ChairHoldsCards(int chair, const std::int32_t* list, int n) const
{
    if (CountNonNegative(list, n) == 0 || !AllDistinct(list, n))
        return 0;
    for (int i = 0; i < n; ++i)
        if (list[i] >= 0 && !ChairHoldsCard(chair, list[i]))
            return 0;
    return 1;
}

// Cards come in deck order, not sorted; unused places are -1, and cards beyond the given length
// are left out.
int CCardLogic::HandOfChair(int chair, std::int32_t* out, int length) const
{
    FillMinusOne(out, length);
    int n = 0;
    for (const auto& e : m_deck)
        if (n < length && e.status == kHeld && e.owner == chair)
            out[n++] = e.id;
    return n;
}

int CCardLogic::PickAutoLeadCard(int chair) const
{
    for (const auto& e : m_deck)
        if (e.status == kHeld && e.owner == chair)
            return e.id;
    return -1;
}

// Playing a card changes its status but not its owner, so for a played card this still names the
// chair that had it. Check StatusOfCard when only held cards matter.
int CCardLogic::HolderOfCard(int id) const
{
    const int at = EntryIndexOfCard(id);
    return at < 0 ? -1 : m_deck[static_cast<std::size_t>(at)].owner;
}

int CCardLogic::StatusOfCard(int id) const
{
    const int at = EntryIndexOfCard(id);
    return at < 0 ? kUnknownStatus : m_deck[static_cast<std::size_t>(at)].status;
}

// Changes the status alone. The face counts are left as they are, so a caller that takes a card
// out of a hand must lower them too, as RemovePlayedCards does.
int CCardLogic::SetStatusOfCard(int id, int value)
{
    int previous = kUnknownStatus;
    for (auto& e : m_deck)
        if (e.id == id) {
            previous = e.status;
            e.status = value;
        }
    return previous;
}

// Face counts are not moved here; MoveHeldCard is the method that changes owner and counts
// together.
int CCardLogic::SetOwnerOfCard(int id, int value)
{
    int previous = -1;
    for (auto& e : m_deck)
        if (e.id == id) {
            previous = e.owner;
            e.owner = value;
        }
    return previous;
}

int CCardLogic::MoveHeldCard(int id, int chair)
{
    const int at = EntryIndexOfCard(id);
    if (at < 0 || !IsValidChair(chair))
        return 0;
    auto& e = m_deck[static_cast<std::size_t>(at)];
    if (e.status != kHeld || e.owner == chair)
        return 0;
    // The old owner's count must drop before e.owner is overwritten, since the entry is the only
    // record of that chair here.
    DecFaceCount(e.owner, at);
    IncFaceCount(chair, at);
    e.owner = chair;
    return 1;
}

// Expects a list of kListSize places holding cards of this chair; it does not test that itself,
// and ChairHoldsList can answer it beforehand.
int CCardLogic::RemovePlayedCards(int chair, const std::int32_t* list)
{
    for (int i = 0; i < kListSize; ++i) {
        if (list[i] < 0)
            continue;
        SetStatusOfCard(list[i], kPlayed);
        DecFaceCountOfCard(chair, list[i]);
    }
    m_lastRemovalStamp = GetTickCount();
    return 1;
}

int CCardLogic::DecFaceCountOfCard(int chair, int id)
{
    return DecFaceCount(chair, EntryIndexOfCard(id));
}

int CCardLogic::IncFaceCountOfCard(int chair, int id)
{
    return IncFaceCount(chair, EntryIndexOfCard(id));
}

// Refuses to go below zero and returns 0 when nothing changed. A position of -1, as
// EntryIndexOfCard gives for an unknown card, is also refused.
int CCardLogic::DecFaceCount(int chair, int position)
{
    if (!IsValidChair(chair) || position < 0 || position >= static_cast<int>(m_deck.size()))
        return 0;
    const auto& e = m_deck[static_cast<std::size_t>(position)];
    const int face = e.suit * m_params.facesPerSuit + e.rank;
    if (!ValidFace(face) || m_faceCounts[chair][face] <= 0)
        return 0;
    --m_faceCounts[chair][face];
    return 1;
}

int CCardLogic::IncFaceCount(int chair, int position)
{
    if (!IsValidChair(chair) || position < 0 || position >= static_cast<int>(m_deck.size()))
        return 0;
    const auto& e = m_deck[static_cast<std::size_t>(position)];
    const int face = e.suit * m_params.facesPerSuit + e.rank;
    if (!ValidFace(face))
        return 0;
    ++m_faceCounts[chair][face];
    return 1;
}

// Compares suit and rank, not ids, so the same face from another pack matches too.
int CCardLogic::IsTurnedCardFace(int id) const
{
    return m_turnedCard >= 0 && id >= 0 && SuitOf(id) == SuitOf(m_turnedCard) &&
           RankOf(id) == RankOf(m_turnedCard);
}

// Adds to what counts already holds, so the caller zeroes it for a fresh tally, or passes several
// lists in turn to sum them.
int CCardLogic::FaceCountsOfList(const std::int32_t* list, int n, std::int32_t* counts) const
{
    int added = 0;
    for (int i = 0; i < n; ++i) {
        const int id = list[i];
        if (id < 0 || id >= m_params.cardCount)
            continue;
        const int face = FaceOfCard(id);
        if (!ValidFace(face))
            continue;
        ++counts[face];
        ++added;
    }
    return added;
}

// A nonzero count only selects the face: every matching card of the hand is copied, however large
// the count. The output is cleared first, so it must not be the same array as hand.
int CCardLogic::CardsOfFaces(const std::int32_t* counts, const std::int32_t* hand, int n,
                             std::int32_t* out) const
{
    FillMinusOne(out, n);
    int written = 0;
    for (int face = 0; face < m_params.faceKinds; ++face) {
        if (counts[face] == 0)
            continue;
        for (int i = 0; i < n && written < n; ++i)
            if (hand[i] >= 0 && FaceOfCard(hand[i]) == face)
                out[written++] = hand[i];
    }
    return written;
}

// Takes as many cards of each face as counts asks for, unlike CardsOfFaces. Picks are marked in a
// copy of the deck, so no card is taken twice and the real deck stays unchanged. If two are wanted
// and the chair holds one, only that one is written.
int CCardLogic::PickCardsByFaces(const std::int32_t* counts, std::int32_t* out, int chair) const
{
    std::vector<CardEntry> deck = m_deck;
    FillMinusOne(out, kListSize);
    int written = 0;
    for (int face = 0; face < m_params.faceKinds; ++face)
        for (int k = 0; k < counts[face] && written < kListSize; ++k) {
            const int id = TakeHeldCardOfFace(deck, chair, face);
            if (id >= 0)
                out[written++] = id;
        }
    return written;
}

int CCardLogic::TakeHeldCardOfFace(std::vector<CardEntry>& deck, int chair, int face) const
{
    for (auto& e : deck)
        if (e.status == kHeld && e.owner == chair &&
            e.suit * m_params.facesPerSuit + e.rank == face) {
            e.status = kPicked;
            return e.id;
        }
    return -1;
}

// Returns the first copy in deck order whatever its status or owner, so the card may already be
// played.
int CCardLogic::CardOfFace(int suit, int rank) const
{
    for (const auto& e : m_deck)
        if (e.suit == suit && e.rank == rank)
            return e.id;
    return -1;
}

int CCardLogic::FaceOfCard(int id) const
{
    // Ids come from outside too: only cards of the deck have a face.
    if (id < 0 || id >= m_params.cardCount)
        return -1;
    return SuitOf(id) * m_params.facesPerSuit + RankOf(id);
}

int CCardLogic::CountFaces(const std::int32_t* counts) const
{
    return static_cast<int>(
        std::count_if(counts, counts + m_params.faceKinds, [](int v) { return v != 0; }));
}

// The rank variants walk rankArrayLength slots, the face variants faceKinds; the array passed must
// be of the matching kind.
int CCardLogic::CountRankFaces(const std::int32_t* counts) const
{
    return static_cast<int>(
        std::count_if(counts, counts + m_params.rankArrayLength, [](int v) { return v != 0; }));
}

int CCardLogic::FaceTotal(const std::int32_t* counts) const
{
    return SumInts(counts, m_params.faceKinds);
}

int CCardLogic::RankFaceTotal(const std::int32_t* counts) const
{
    return SumInts(counts, m_params.rankArrayLength);
}

int CCardLogic::FirstFace(const std::int32_t* counts) const
{
    for (int i = 0; i < m_params.faceKinds; ++i)
        if (counts[i] != 0)
            return i;
    return -1;
}

int CCardLogic::FirstRankFace(const std::int32_t* counts) const
{
    for (int i = 0; i < m_params.rankArrayLength; ++i)
        if (counts[i] != 0)
            return i;
    return -1;
}

// Without a current chair the search sets out from chair 0. If nobody has cards, the turn stays
// where it is and -1 is returned.
int CCardLogic::AdvanceTurn()
{
    const int next = PreviousChairWithCards(m_currentChair < 0 ? 0 : m_currentChair);
    if (next >= 0)
        SetCurrentChair(next);
    return next;
}

int CCardLogic::ListPoints(const std::int32_t* list) const
{
    int points = 0;
    for (int i = 0; i < kListSize; ++i)
        if (list[i] >= 0)
            points += CardPoints(list[i]);
    return points;
}

// The points go into the running m_trickPoints; the return value is 0 and not the points.
int CCardLogic::TrickPoints(int, const std::int32_t* list, int)
{
    m_trickPoints += ListPoints(list);
    return 0;
}

// One card of each of these ranks is worth 5 + 10 + 10 = 25, so four suits hold 100 points per
// pack.
int CCardLogic::CardPoints(int id) const
{
    const int rank = RankOf(id);
    if (rank == 4)
        return 5;
    if (rank == 9 || rank == 12)
        return 10;
    return 0;
}

// A bid that reaches the limit wins at once. Otherwise, with kOptBidOnePass, the auction ends
// after one bid or pass per chair. Returns 0 for a refused bid; done tells whether the bidding is
// over.
int CCardLogic::Bid(int chair, int pass, int amount, int& done)
{
    done = 0;
    if (!IsValidChair(chair) || m_bidCount >= kMaxBids)
        return 0;
    m_bids[static_cast<std::size_t>(m_bidCount++)] = {chair, pass, amount};
    const bool lowWins = RuleOptions() & kOptLowBidsWin;
    if (!pass && (lowWins ? amount <= m_params.lowestBid : amount >= m_params.highestBid)) {
        m_winningBid = amount;
        m_mainChair = chair;
        done = 1;
        return 1;
    }
    if ((RuleOptions() & kOptBidOnePass) && m_bidCount >= ChairCount()) {
        done = 1;
        bool anyBid = false;
        for (int i = 0; i < ChairCount(); ++i) {
            const BidEntry& b = m_bids[static_cast<std::size_t>(i)];
            if (b.pass)
                continue;
            // The comparison starts from the winning bid set by ResetState, and a tie goes to the
            // later bidder: from 80, the bids 85, 90, 90 make the third bidder main chair. If all
            // pass, the main chair stays as it was.
            if (lowWins ? b.amount <= m_winningBid : b.amount >= m_winningBid) {
                m_winningBid = b.amount;
                m_mainChair = b.chair;
            }
            anyBid = true;
        }
        if (!anyBid)
            m_winningBid = m_params.defaultBid;
    }
    if (!done)
        SetCurrentChair(PreviousChair(chair));
    return 1;
}

// Run it after the main chair is settled: that chair takes the turn and decides the sides.
int CCardLogic::CloseBidding()
{
    ClearStateFlags(kStateBidding);
    SetCurrentChair(m_mainChair);
    AssignBankerSides();
    return 1;
}

int CCardLogic::TurnTimedOut() const
{
    if (!IsValidChair(m_currentChair) || m_turnStamp == 0)
        return 0;
    // Two seconds of grace are added: a 30 second turn runs out only after more than 32000 ms. A
    // turn stamp of 0 means no turn is being timed.
    const std::uint32_t limit = static_cast<std::uint32_t>(m_params.turnSeconds) * 1000u + 2000u;
    return GetTickCount() - m_turnStamp > limit;
}

// The default accepts any selection and copies it unchanged, so out needs room for kListSize
// entries.
int CCardLogic::CheckPlay(int, const std::int32_t* selection, int, int, std::int32_t* out)
{
    std::copy_n(selection, kListSize, out);
    return 1;
}
