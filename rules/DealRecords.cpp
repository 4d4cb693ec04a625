/*
 * Turns the deal records into byte vectors and back, and checks their memory layout at compile
 * time. Writing and reading both pass a small visitor through the record's own field list, so one
 * list drives the two directions. Fixed-size records share a pair of templates, bound to their
 * member functions by a macro near the end. The play request has its own code because its length
 * follows its card count. Reads fill a temporary and assign it only after the checks pass, so a
 * refused buffer leaves the target as it was.
 */
#include "rules/DealRecords.h"

#include <algorithm>
#include <cstring>

#include "platform/core/ByteIo.h"
#include "platform/core/Text.h"

namespace rules
{
namespace
{

// Walks a record's fields in wire order, writing each one.
struct WriteField {
    // Held by reference, so nested calls append to the same buffer; the const call operators can
    // still write through it.
    plat::ByteWriter& w;
    void operator()(const std::int32_t& v) const { w.WriteI32(v); }
    // The array is taken by reference so that N is deduced. Elements go out in index order with no
    // length prefix, so hand[13] is exactly 52 bytes.
    template <std::size_t N> void operator()(const std::int32_t (&a)[N]) const
    {
        for (std::int32_t v : a)
            w.WriteI32(v);
    }
    // Rows follow one another without separators: trickCards[4][13] gives four runs of 52 bytes,
    // 208 in all.
    template <std::size_t N, std::size_t M> void operator()(const std::int32_t (&a)[N][M]) const
    {
        for (const auto& row : a)
            (*this)(row);
    }
    // Text fields go out as stored, NUL padding included.
    template <std::size_t N> void operator()(const char (&t)[N]) const
    {
        // All N bytes are sent rather than stopping at the NUL, since a shorter text would shift
        // the fields after it.
        w.WriteBytes(std::span(reinterpret_cast<const std::uint8_t*>(t), N));
    }
    template <std::size_t N, std::size_t M> void operator()(const char (&t)[N][M]) const
    {
        for (const auto& row : t)
            (*this)(row);
    }
};

// Needs an overload for each field shape that WriteField handles, consuming the same number of
// bytes. Results of single reads are not looked at here; the callers test the reader's Ok() after
// the walk.
struct ReadField {
    plat::ByteReader& r;
    void operator()(std::int32_t& v) const { r.ReadI32(v); }
    template <std::size_t N> void operator()(std::int32_t (&a)[N]) const
    {
        for (std::int32_t& v : a)
            r.ReadI32(v);
    }
    template <std::size_t N, std::size_t M> void operator()(std::int32_t (&a)[N][M]) const
    {
        for (auto& row : a)
            (*this)(row);
    }
    // Passing the array itself lets its size reach ReadText. The call has to consume all N bytes
    // for the following fields to line up with what WriteField sent.
    template <std::size_t N> void operator()(char (&t)[N]) const { r.ReadText(t); }
    template <std::size_t N, std::size_t M> void operator()(char (&t)[N][M]) const
    {
        for (auto& row : t)
            (*this)(row);
    }
};

// Works for a type with kSize and Fields. The output is kSize bytes long only while Fields names
// every member: one left out would still pass the layout asserts below but shorten the record, so
// change the struct and its list together.
template <class R> Bytes WriteRecord(const R& record)
{
    Bytes out;
    // Reserves room only; the vector's size grows as the writer appends.
    out.reserve(R::kSize);
    plat::ByteWriter w(out);
    // Fields() is not const so that one list serves both directions.
    const_cast<R&>(record).Fields(WriteField{w});
    return out;
}

// Checks length and reader state, not field values, so chairs, counts and flags still need range
// checks before they are used as indexes.
template <class R> bool ReadRecord(R& record, std::span<const std::uint8_t> bytes)
{
    // Longer input is accepted and its tail ignored: a GameStartRecord given 120 bytes reads the
    // first 116.
    if (bytes.size() < R::kSize)
        return false;
    // first() requires at least kSize bytes, which the check above ensures. It also keeps the
    // reader inside this record when more data follows.
    plat::ByteReader r(bytes.first(R::kSize));
    R tmp;
    tmp.Fields(ReadField{r});
    if (!r.Ok())
        return false;
    record = tmp;
    return true;
}

} // namespace

// Pins one field to its byte offset and names it in the failure text, as in
// "GameStartRecord::hand". These asserts see the struct only, not the order of its Fields list.
#define RULES_AT(R, field, offset) static_assert(offsetof(R, field) == (offset), #R "::" #field)

// The size check catches padding and members added at the end, which offsets alone would miss: 16
// words and 13 cards make 64 + 52 = 116.
static_assert(sizeof(GameStartRecord) == GameStartRecord::kSize);
RULES_AT(GameStartRecord, gameCount, 0);
RULES_AT(GameStartRecord, levelGoal, 4);
RULES_AT(GameStartRecord, multiplier, 8);
RULES_AT(GameStartRecord, baseStake, 12);
RULES_AT(GameStartRecord, mainChair, 16);
RULES_AT(GameStartRecord, currentChair, 20);
RULES_AT(GameStartRecord, firstReceiver, 24);
RULES_AT(GameStartRecord, firstLeader, 28);
RULES_AT(GameStartRecord, trumpSuit, 32);
RULES_AT(GameStartRecord, levelRank, 36);
RULES_AT(GameStartRecord, turnSeconds, 40);
RULES_AT(GameStartRecord, paramA, 44);
RULES_AT(GameStartRecord, paramB, 48);
// paramD precedes paramC, here and in the snapshot and table records. Both are one word, so
// swapping them only in Fields would exchange their values without tripping an assert.
RULES_AT(GameStartRecord, paramD, 52);
RULES_AT(GameStartRecord, paramC, 56);
RULES_AT(GameStartRecord, anyOption4000, 60);
RULES_AT(GameStartRecord, hand, 64);

static_assert(sizeof(GameSnapshotRecord) == GameSnapshotRecord::kSize);
RULES_AT(GameSnapshotRecord, gameCount, 0);
RULES_AT(GameSnapshotRecord, levelGoal, 4);
RULES_AT(GameSnapshotRecord, multiplier, 8);
RULES_AT(GameSnapshotRecord, baseStake, 12);
RULES_AT(GameSnapshotRecord, mainChair, 16);
RULES_AT(GameSnapshotRecord, currentChair, 20);
// This extra word puts the fields from firstReceiver to anyOption4000 four bytes later than in
// GameStartRecord.
RULES_AT(GameSnapshotRecord, stateFlags, 24);
RULES_AT(GameSnapshotRecord, firstReceiver, 28);
RULES_AT(GameSnapshotRecord, firstLeader, 32);
RULES_AT(GameSnapshotRecord, trumpSuit, 36);
RULES_AT(GameSnapshotRecord, levelRank, 40);
RULES_AT(GameSnapshotRecord, turnSeconds, 44);
RULES_AT(GameSnapshotRecord, paramA, 48);
RULES_AT(GameSnapshotRecord, paramB, 52);
RULES_AT(GameSnapshotRecord, paramD, 56);
RULES_AT(GameSnapshotRecord, paramC, 60);
RULES_AT(GameSnapshotRecord, anyOption4000, 64);
RULES_AT(GameSnapshotRecord, lastCaller, 68);
RULES_AT(GameSnapshotRecord, callWord0, 72);
RULES_AT(GameSnapshotRecord, callShown, 76);
RULES_AT(GameSnapshotRecord, trickPlays, 80);
RULES_AT(GameSnapshotRecord, trickChairs, 84);
RULES_AT(GameSnapshotRecord, trickTypes, 100);
// Four rows of 13 words take 208 bytes, so the next field starts at 116 + 208 = 324.
RULES_AT(GameSnapshotRecord, trickCards, 116);
RULES_AT(GameSnapshotRecord, taken, 324);
RULES_AT(GameSnapshotRecord, takenCount, 580);
RULES_AT(GameSnapshotRecord, points, 596);
RULES_AT(GameSnapshotRecord, cardsHeld, 612);
RULES_AT(GameSnapshotRecord, hand, 628);
RULES_AT(GameSnapshotRecord, exposureState, 680);
RULES_AT(GameSnapshotRecord, exposureChair, 696);
RULES_AT(GameSnapshotRecord, firstLeadMade, 712);
RULES_AT(GameSnapshotRecord, queenPlayer, 716);
RULES_AT(GameSnapshotRecord, jackPlayer, 720);
RULES_AT(GameSnapshotRecord, suitLed, 724);
RULES_AT(GameSnapshotRecord, exitRequests, 740);

static_assert(sizeof(GameResultRecord) == GameResultRecord::kSize);
RULES_AT(GameResultRecord, resultFlags, 0);
RULES_AT(GameResultRecord, flagWord, 4);
RULES_AT(GameResultRecord, chairCount, 8);
RULES_AT(GameResultRecord, gameCount, 12);
RULES_AT(GameResultRecord, mainChair, 16);
RULES_AT(GameResultRecord, side, 20);
RULES_AT(GameResultRecord, mainSideWon, 52);
RULES_AT(GameResultRecord, levelScores, 56);
RULES_AT(GameResultRecord, points, 88);
RULES_AT(GameResultRecord, units, 120);
RULES_AT(GameResultRecord, baseStake, 152);
RULES_AT(GameResultRecord, multiplier, 156);
RULES_AT(GameResultRecord, scoreBefore, 160);
RULES_AT(GameResultRecord, depositBefore, 192);
RULES_AT(GameResultRecord, baseUnits, 224);
RULES_AT(GameResultRecord, unitsMultiplier, 256);
RULES_AT(GameResultRecord, scoreChange, 288);
RULES_AT(GameResultRecord, silverChange, 320);
RULES_AT(GameResultRecord, fee, 352);
RULES_AT(GameResultRecord, levelTitle, 384);
// Eight titles of 16 bytes take 128 bytes, which puts stake at 544.
RULES_AT(GameResultRecord, titleText, 416);
RULES_AT(GameResultRecord, stake, 544);
RULES_AT(GameResultRecord, reserved1, 548);
RULES_AT(GameResultRecord, levelChanges, 560);
RULES_AT(GameResultRecord, reserved2, 564);
RULES_AT(GameResultRecord, attackersPoints, 580);
RULES_AT(GameResultRecord, attackersWonLast, 584);
RULES_AT(GameResultRecord, kittyMultiplier, 588);
RULES_AT(GameResultRecord, kittyPoints, 592);
RULES_AT(GameResultRecord, kitty, 596);
RULES_AT(GameResultRecord, levels, 724);
RULES_AT(GameResultRecord, nextMainChair, 756);
RULES_AT(GameResultRecord, reserved3, 760);
// From here the chair arrays have four entries instead of eight: 4 x 13 words are 208 bytes,
// ending at 984.
RULES_AT(GameResultRecord, remainingHands, 776);
RULES_AT(GameResultRecord, sidePoints, 984);
RULES_AT(GameResultRecord, queenPlayer, 1000);
RULES_AT(GameResultRecord, jackPlayer, 1004);
RULES_AT(GameResultRecord, collector, 1008);
RULES_AT(GameResultRecord, reserved4, 1012);

// WireSize and Read count the card list from kHeadSize, so the head must end exactly where cards
// begins.
static_assert(offsetof(PlayRequestRecord, cards) == PlayRequestRecord::kHeadSize);
// This is the size in memory, 104 + 64 x 4. On the wire a play takes from 104 to 360 bytes.
static_assert(sizeof(PlayRequestRecord) == 360);
RULES_AT(PlayRequestRecord, userId, 0);
RULES_AT(PlayRequestRecord, roomId, 4);
RULES_AT(PlayRequestRecord, tableNo, 8);
RULES_AT(PlayRequestRecord, chair, 12);
RULES_AT(PlayRequestRecord, reserved0, 16);
RULES_AT(PlayRequestRecord, senderTable, 20);
RULES_AT(PlayRequestRecord, senderChair, 24);
RULES_AT(PlayRequestRecord, senderUser, 28);
RULES_AT(PlayRequestRecord, machineId, 32);
RULES_AT(PlayRequestRecord, reserved1, 64);
RULES_AT(PlayRequestRecord, playType, 80);
RULES_AT(PlayRequestRecord, reserved2, 84);
RULES_AT(PlayRequestRecord, cardCount, 100);

static_assert(sizeof(TableStateRecord) == TableStateRecord::kSize);
RULES_AT(TableStateRecord, tableWord2, 0);
RULES_AT(TableStateRecord, levelFactor, 4);
RULES_AT(TableStateRecord, chairCount, 8);
RULES_AT(TableStateRecord, ruleOptions, 12);
RULES_AT(TableStateRecord, counterLimit, 16);
RULES_AT(TableStateRecord, hostBlock1, 20);
RULES_AT(TableStateRecord, chairOptions, 52);
RULES_AT(TableStateRecord, allBit2, 84);
RULES_AT(TableStateRecord, allBit4, 88);
RULES_AT(TableStateRecord, allBit4000, 92);
RULES_AT(TableStateRecord, startValues, 96);
RULES_AT(TableStateRecord, reserved0, 116);
RULES_AT(TableStateRecord, roundCounter, 120);
RULES_AT(TableStateRecord, gameCount, 124);
RULES_AT(TableStateRecord, mainChair, 128);
RULES_AT(TableStateRecord, sides, 132);
RULES_AT(TableStateRecord, dice, 164);
RULES_AT(TableStateRecord, stateFlags, 180);
RULES_AT(TableStateRecord, currentChair, 184);
RULES_AT(TableStateRecord, turnTime, 188);
RULES_AT(TableStateRecord, hostBlock2, 220);
RULES_AT(TableStateRecord, hostBlock3, 252);
RULES_AT(TableStateRecord, marks, 284);
RULES_AT(TableStateRecord, baseStake, 316);
RULES_AT(TableStateRecord, multiplier, 320);
RULES_AT(TableStateRecord, resultFlags, 324);
RULES_AT(TableStateRecord, points, 328);
RULES_AT(TableStateRecord, units, 360);
RULES_AT(TableStateRecord, counters, 392);
RULES_AT(TableStateRecord, turnHeldMs, 424);
RULES_AT(TableStateRecord, keptResultFlags, 428);
RULES_AT(TableStateRecord, anyHostFlag, 432);
RULES_AT(TableStateRecord, reserved1, 436);
RULES_AT(TableStateRecord, cardCount, 444);
RULES_AT(TableStateRecord, packs, 448);
RULES_AT(TableStateRecord, cardWord10, 452);
RULES_AT(TableStateRecord, kittySize, 456);
RULES_AT(TableStateRecord, faceKinds, 460);
RULES_AT(TableStateRecord, facesPerSuit, 464);
RULES_AT(TableStateRecord, rankArrayLength, 468);
RULES_AT(TableStateRecord, minGroups, 472);
RULES_AT(TableStateRecord, turnSeconds, 536);
RULES_AT(TableStateRecord, paramD, 540);
RULES_AT(TableStateRecord, paramC, 544);
RULES_AT(TableStateRecord, highestBid, 548);
RULES_AT(TableStateRecord, lowestBid, 552);
RULES_AT(TableStateRecord, defaultBid, 556);
RULES_AT(TableStateRecord, firstReceiver, 560);
RULES_AT(TableStateRecord, firstLeader, 564);
RULES_AT(TableStateRecord, kitty, 568);
// Eight hands of 64 words take 2048 bytes, so bidCount follows at 696 + 2048 = 2744.
RULES_AT(TableStateRecord, hands, 696);
RULES_AT(TableStateRecord, bidCount, 2744);
RULES_AT(TableStateRecord, bids, 2748);
RULES_AT(TableStateRecord, winningBid, 3644);
RULES_AT(TableStateRecord, dealStartIndex, 3648);
RULES_AT(TableStateRecord, turnedCardPos, 3652);
RULES_AT(TableStateRecord, turnedCard, 3656);
RULES_AT(TableStateRecord, trickPoints, 3660);
RULES_AT(TableStateRecord, taken, 3664);
RULES_AT(TableStateRecord, takenCount, 5712);
RULES_AT(TableStateRecord, playsMade, 5744);
RULES_AT(TableStateRecord, reserved2, 5748);
RULES_AT(TableStateRecord, levelGoal, 5764);
RULES_AT(TableStateRecord, paramA, 5768);
RULES_AT(TableStateRecord, paramB, 5772);
RULES_AT(TableStateRecord, trumpSuit, 5776);
RULES_AT(TableStateRecord, levelRank, 5780);
RULES_AT(TableStateRecord, levels, 5784);
RULES_AT(TableStateRecord, passes, 5816);
RULES_AT(TableStateRecord, lastCaller, 5820);
RULES_AT(TableStateRecord, callRecords, 5824);
RULES_AT(TableStateRecord, shownCards, 6080);
RULES_AT(TableStateRecord, winnerIndex, 6084);
RULES_AT(TableStateRecord, cardsLed, 6088);
RULES_AT(TableStateRecord, ledSuit, 6092);
RULES_AT(TableStateRecord, reserved3, 6096);
RULES_AT(TableStateRecord, trickChairs, 6352);
RULES_AT(TableStateRecord, trickTypes, 6384);
RULES_AT(TableStateRecord, trickCards, 6416);
RULES_AT(TableStateRecord, reserved4, 8464);

static_assert(sizeof(LogEntry) == LogEntry::kSize);
RULES_AT(LogEntry, userId, 0);
RULES_AT(LogEntry, tableWord1, 4);
RULES_AT(LogEntry, tableWord2, 8);
RULES_AT(LogEntry, chair, 12);
RULES_AT(LogEntry, value, 16);
RULES_AT(LogEntry, baseStake, 20);
RULES_AT(LogEntry, multiplier, 24);
RULES_AT(LogEntry, scoreBefore, 28);
RULES_AT(LogEntry, depositBefore, 32);
RULES_AT(LogEntry, minutes, 36);
RULES_AT(LogEntry, seconds, 40);
RULES_AT(LogEntry, one, 44);
RULES_AT(LogEntry, zero, 48);
RULES_AT(LogEntry, won, 52);
RULES_AT(LogEntry, lost, 56);
RULES_AT(LogEntry, drawn, 60);
RULES_AT(LogEntry, scoreChange, 64);
RULES_AT(LogEntry, silverChange, 68);
RULES_AT(LogEntry, levelTitle, 72);
RULES_AT(LogEntry, titleText, 76);
// The five reserved words after fee have no offset check of their own; the size assert covers
// them, as 96 + 20 = 116.
RULES_AT(LogEntry, fee, 92);
static_assert(sizeof(LogHeader) == LogHeader::kSize);
RULES_AT(LogHeader, chairCount, 0);
RULES_AT(LogHeader, tableWord1, 4);
RULES_AT(LogHeader, value, 8);
RULES_AT(LogHeader, flags, 16);
RULES_AT(LogHeader, resetStamp, 24);
// Only the layout is checked for this type. It has no Write or Read, just a Fields list that a
// visitor can walk.
static_assert(sizeof(ScoreUpdateEntry) == ScoreUpdateEntry::kSize);
RULES_AT(ScoreUpdateEntry, userId, 0);
RULES_AT(ScoreUpdateEntry, chair, 4);
RULES_AT(ScoreUpdateEntry, score, 8);
RULES_AT(ScoreUpdateEntry, deposit, 12);
RULES_AT(ScoreUpdateEntry, levelTitle, 16);
RULES_AT(ScoreUpdateEntry, titleText, 20);

#undef RULES_AT

// Defines both members for one record. The templates are local to this file, so a new fixed-size
// record that declares Write and Read needs a line in the list below to link.
#define RULES_RECORD_IO(R)                                                                         \
    Bytes R::Write() const                                                                         \
    {                                                                                              \
        return WriteRecord(*this);                                                                 \
    }                                                                                              \
    bool R::Read(std::span<const std::uint8_t> bytes)                                              \
    {                                                                                              \
        return ReadRecord(*this, bytes);                                                           \
    }

RULES_RECORD_IO(GameStartRecord)
RULES_RECORD_IO(GameSnapshotRecord)
RULES_RECORD_IO(GameResultRecord)
RULES_RECORD_IO(TableStateRecord)
RULES_RECORD_IO(LogEntry)
RULES_RECORD_IO(LogHeader)

#undef RULES_RECORD_IO

PlayRequestRecord::PlayRequestRecord()
{
    // An empty brace initializer would give zeros, while unused slots must hold -1. Read relies on
    // this too: its temporary keeps -1 in the slots past cardCount.
    std::fill(std::begin(cards), std::end(cards), -1);
}

std::size_t PlayRequestRecord::WireSize() const
{
    // The clamp comes before the cast because a negative count would become a huge unsigned value.
    // A count of 5 gives 124 bytes, -3 gives 104 and 100 gives 360.
    return kHeadSize + 4u * static_cast<std::size_t>(std::clamp(cardCount, 0, kMaxCards));
}

// The head carries cardCount as stored, so it must be from 0 to 64 for Read to accept the result.
Bytes PlayRequestRecord::Write() const
{
    Bytes out;
    out.reserve(WireSize());
    plat::ByteWriter w(out);
    const_cast<PlayRequestRecord&>(*this).HeadFields(WriteField{w});
    // Uses the same clamp as WireSize, which keeps the index inside cards and the length equal to
    // the reserved size. The -1 padding is not sent.
    for (int i = 0; i < std::clamp(cardCount, 0, kMaxCards); ++i)
        w.WriteI32(cards[i]);
    return out;
}

bool PlayRequestRecord::Read(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < kHeadSize)
        return false;
    // Spans the whole input, since the expected length is known only once the head has been read.
    plat::ByteReader r(bytes);
    PlayRequestRecord tmp;
    tmp.HeadFields(ReadField{r});
    // The range tests are needed beside the size test because WireSize clamps: a count of 70 with
    // 360 bytes would otherwise match. A count of 3 needs exactly 116 bytes.
    if (!r.Ok() || tmp.cardCount < 0 || tmp.cardCount > kMaxCards || bytes.size() != tmp.WireSize())
        return false;
    for (int i = 0; i < tmp.cardCount; ++i)
        r.ReadI32(tmp.cards[i]);
    if (!r.Ok())
        return false;
    *this = tmp;
    return true;
}

// The text must not point into the field itself, which is cleared before the copy.
void SetTitle(char* field, std::size_t size, std::string_view gbk)
{
    // With a zero size there is no byte to clear, and size - 1 below would wrap to the largest
    // value.
    if (size == 0)
        return;
    // Clearing the whole field ends the text with a NUL and removes the rest of a longer earlier
    // title, which WriteField would otherwise send.
    std::memset(field, 0, size);
    // One byte is kept for the NUL. In a 16-byte field eight two-byte characters are cut to seven,
    // 14 bytes, because half a character may not fill the 15th.
    const std::string_view cut = plat::CutGbk(gbk, size - 1);
    // An empty view may hold a null pointer, which memcpy does not allow even for zero bytes.
    if (!cut.empty())
        std::memcpy(field, cut.data(), cut.size());
}

} // namespace rules
