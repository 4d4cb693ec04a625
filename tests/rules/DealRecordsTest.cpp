#include "rules/DealRecords.h"

#include <bit>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "GameTableFixture.h"
#include "platform/core/ByteIo.h"

using namespace rules;

namespace
{

std::int32_t WordAt(const Bytes& b, std::size_t at)
{
    return static_cast<std::int32_t>(plat::GetU32LE(&b[at]));
}

// Writing what was read gives back the same bytes, and a short buffer is refused.
template <class R> void ExpectRoundTrip(const R& record)
{
    const Bytes bytes = record.Write();
    ASSERT_EQ(bytes.size(), R::kSize);
    R back;
    ASSERT_TRUE(back.Read(bytes));
    EXPECT_EQ(back.Write(), bytes);
    R shorter;
    EXPECT_FALSE(shorter.Read(std::span(bytes).first(R::kSize - 1)));
}

// Gives every int and text byte of a record its own value, in the order the wire lists them.
struct NumberFields {
    std::int32_t next = 1;
    void operator()(std::int32_t& v) { v = next++; }
    template <std::size_t N> void operator()(std::int32_t (&a)[N])
    {
        for (std::int32_t& v : a)
            (*this)(v);
    }
    template <std::size_t N, std::size_t M> void operator()(std::int32_t (&a)[N][M])
    {
        for (auto& row : a)
            (*this)(row);
    }
    template <std::size_t N> void operator()(char (&t)[N])
    {
        for (std::size_t i = 0; i + 1 < N; ++i)
            t[i] = static_cast<char>('a' + next++ % 26);
        t[N - 1] = 0;
    }
    template <std::size_t N, std::size_t M> void operator()(char (&t)[N][M])
    {
        for (auto& row : t)
            (*this)(row);
    }
};

// The wire bytes are the struct's own little-endian image, so the offsets asserted on the struct
// are the offsets on the wire.
template <class R> void ExpectWireIsStructImage()
{
    R r;
    NumberFields numbers;
    r.Fields(numbers);
    const Bytes bytes = r.Write();
    ASSERT_EQ(bytes.size(), sizeof(R));
    Bytes image(sizeof(R));
    std::memcpy(image.data(), &r, sizeof(R));
    EXPECT_EQ(bytes, image);
}

} // namespace

TEST(DealRecords, WireOrderIsTheStructLayout)
{
    static_assert(std::endian::native == std::endian::little);
    ExpectWireIsStructImage<GameStartRecord>();
    ExpectWireIsStructImage<GameSnapshotRecord>();
    ExpectWireIsStructImage<GameResultRecord>();
    ExpectWireIsStructImage<TableStateRecord>();
    ExpectWireIsStructImage<LogEntry>();
    ExpectWireIsStructImage<LogHeader>();

    PlayRequestRecord play;
    NumberFields numbers;
    play.HeadFields(numbers);
    play.cardCount = PlayRequestRecord::kMaxCards;
    for (std::int32_t& card : play.cards)
        numbers(card);
    Bytes image(sizeof play);
    std::memcpy(image.data(), &play, sizeof play);
    EXPECT_EQ(play.Write(), image);
}

TEST_F(GameTable, StartRecordWithoutTheHand)
{
    FixDeck(Striped());
    Start();
    GameStartRecord r;
    m_rules.FillStartRecord(r, 1, true);
    const Bytes b = r.Write();
    ASSERT_EQ(b.size(), 116u);
    for (std::size_t i = 0; i < 13; ++i)
        EXPECT_EQ(WordAt(b, 64 + 4 * i), -1);
    EXPECT_EQ(WordAt(b, 0), 1);  // the table's first deal
    EXPECT_EQ(WordAt(b, 20), 1); // chair 1 holds the two of clubs and acts first
    EXPECT_EQ(WordAt(b, 28), 1);
    EXPECT_EQ(WordAt(b, 32), -1); // no trumps
    EXPECT_EQ(WordAt(b, 40), 20);
    EXPECT_EQ(WordAt(b, 44), 5);
    EXPECT_EQ(WordAt(b, 48), 30);
    EXPECT_EQ(WordAt(b, 52), 4);
    EXPECT_EQ(WordAt(b, 56), 2);

    m_rules.FillStartRecord(r, 1, false);
    EXPECT_EQ(r.hand[3], 13); // chair 1's cards in deal order: 1, 5, 9, 13, ...
    ExpectRoundTrip(r);
}

TEST_F(GameTable, SnapshotWithoutACallAndWithATrick)
{
    FixDeck(Striped());
    Start(kVariantExposeAll);
    ASSERT_TRUE(m_host.Expose(1, std::vector<std::int32_t>{49}));
    m_host.FinishExposure();
    ASSERT_EQ(m_host.Play(1, std::vector<std::int32_t>{13}).status, PlayStatus::kAccepted);
    ASSERT_EQ(m_host.AutoPlay(0).status, PlayStatus::kAccepted);
    m_rules.AddExitRequest(2);

    GameSnapshotRecord r;
    m_rules.FillSnapshot(r, 1, false);
    const Bytes b = r.Write();
    ASSERT_EQ(b.size(), 756u);
    EXPECT_EQ(WordAt(b, 68), -1);
    EXPECT_EQ(WordAt(b, 72), 0);
    EXPECT_EQ(WordAt(b, 76), 0);
    EXPECT_EQ(WordAt(b, 80), 2);       // two plays of the trick so far
    EXPECT_EQ(WordAt(b, 84), 1);       // led by chair 1
    EXPECT_EQ(WordAt(b, 88), 0);       // then chair 0
    EXPECT_EQ(WordAt(b, 92), -1);      // no third play
    EXPECT_EQ(WordAt(b, 116), 13);     // the lead's card
    EXPECT_EQ(WordAt(b, 612 + 4), 12); // chair 1 holds 12 cards
    EXPECT_EQ(WordAt(b, 680), 2);      // the queen of spades is exposed
    EXPECT_EQ(WordAt(b, 696), 1);      // by chair 1
    EXPECT_EQ(WordAt(b, 712), 1);      // the first lead is made
    EXPECT_EQ(WordAt(b, 716), -1);
    EXPECT_EQ(WordAt(b, 748), 1); // chair 2 asked to leave once
    for (std::size_t i = 0; i < 13; ++i)
        EXPECT_NE(WordAt(b, 628 + 4 * i), 13); // the two of clubs left the hand
    ExpectRoundTrip(r);
}

TEST_F(GameTable, StateRecordCarriesOnlyTheReceiversHand)
{
    FixDeck(Striped());
    Start();
    TableStateRecord r;
    m_rules.FillStateRecord(r, 2, false);
    const Bytes b = r.Write();
    ASSERT_EQ(b.size(), 8480u);
    EXPECT_EQ(WordAt(b, 8), 4);
    EXPECT_EQ(WordAt(b, 12), 0x45C0);
    EXPECT_EQ(WordAt(b, 444), 52);
    EXPECT_EQ(WordAt(b, 460), 56);
    for (int c = 0; c < 8; ++c) {
        int held = 0;
        for (std::size_t i = 0; i < 64; ++i)
            held += WordAt(b, 696 + 256 * static_cast<std::size_t>(c) + 4 * i) >= 0;
        EXPECT_EQ(held, c == 2 ? 13 : 0) << c;
    }
    for (std::size_t i = 0; i < 32; ++i)
        EXPECT_EQ(WordAt(b, 568 + 4 * i), -1); // no kitty in this game, for any chair
    ExpectRoundTrip(r);
}

TEST(PlayRequestRecord, OneCardIs108BytesAndReadsBack)
{
    PlayRequestRecord r;
    r.userId = 7;
    r.chair = 2;
    r.playType = 1;
    r.cardCount = 1;
    r.cards[0] = 13;
    const Bytes b = r.Write();
    ASSERT_EQ(b.size(), 108u);
    EXPECT_EQ(WordAt(b, 12), 2);
    EXPECT_EQ(WordAt(b, 80), 1);
    EXPECT_EQ(WordAt(b, 100), 1);
    EXPECT_EQ(WordAt(b, 104), 13);
    PlayRequestRecord back;
    ASSERT_TRUE(back.Read(b));
    EXPECT_EQ(back.cards[0], 13);
    EXPECT_EQ(back.cards[1], -1);
    EXPECT_EQ(back.Write(), b);
}

TEST(PlayRequestRecord, RefusesBadLengthsAndCounts)
{
    PlayRequestRecord r;
    r.cardCount = 2;
    r.cards[0] = 1;
    r.cards[1] = 2;
    Bytes b = r.Write();
    PlayRequestRecord back;
    EXPECT_FALSE(back.Read(std::span(b).first(b.size() - 1)));
    Bytes longer = b;
    longer.push_back(0);
    EXPECT_FALSE(back.Read(longer));
    for (std::int32_t count : {-1, 65}) {
        Bytes bad = b;
        plat::PutU32LE(&bad[100], static_cast<std::uint32_t>(count));
        EXPECT_FALSE(back.Read(bad)) << count;
    }
    EXPECT_FALSE(back.Read(std::span(b).first(50)));
}

TEST(DealRecords, TitlesAreCutOnCharacterBoundaries)
{
    GameResultRecord r;
    // Eight two-byte GBK characters do not fit 15 bytes: seven stay, the field ends in NUL.
    const std::string title = "\xB4\xF3\xB4\xF3\xB4\xF3\xB4\xF3\xB4\xF3\xB4\xF3\xB4\xF3\xB4\xF3";
    SetTitle(r.titleText[0], GameResultRecord::kTitleSize, title);
    EXPECT_EQ(std::string(r.titleText[0]), title.substr(0, 14));
    ExpectRoundTrip(r);
    LogEntry e;
    e.fee = 3;
    ExpectRoundTrip(e);
    LogHeader h;
    h.flags = 2;
    ExpectRoundTrip(h);
}
