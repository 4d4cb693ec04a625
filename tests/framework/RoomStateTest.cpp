/*
 * Checks the room state and the records it is filled from. One group feeds whole messages to the
 * state and looks at what its lookups then return, or at what survives a refused message. The
 * other compares records with byte patterns in which every word tells its own offset, so a field
 * read from or written to the wrong place names the place it came from. The later tests combine
 * both, sending wire records through the state and back.
 */
#include "framework/RoomState.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "tests/framework/RoomBytes.h"

namespace
{

using roombytes::Player;
using roombytes::Room;
using roombytes::RoomDataBytes;
using Result = fw::RoomState::TakeResult;

// Gives each test a fresh state that has seen a command line but no room data yet.
class RoomStateTest : public ::testing::Test
{
protected:
    RoomStateTest()
    {
        fw::HallCommandLine cmd;
        // For the tests below, this line makes the own user 1001 at chair 3, with 36 as the room
        // options and 9 in field15.
        EXPECT_TRUE(fw::ParseHallCommandLine("3|h|12|77|5|1001|5|3|0|0||0|36|64|9", 0, cmd));
        state.SetCommandLine(cmd);
    }

    fw::RoomState state;
};

TEST_F(RoomStateTest, CommandLinePrefillsTheRoomUntilTheRoomData)
{
    EXPECT_EQ(state.GetRoomOptions(), 36);
    EXPECT_TRUE(state.IsSilverRoom());
    EXPECT_TRUE(state.IsRandomSeatRoom());
    EXPECT_EQ(state.Room().field15, 9);
    // Without a command line the chair is -1, because 0 is a real chair.
    EXPECT_EQ(fw::RoomState().GetMyChair(), -1);
}

TEST_F(RoomStateTest, TakesRoomDataAndChecksTheOwnView)
{
    // The cases run on one state, so each message also replaces what the one before it stored.
    struct Case {
        const char* name;
        Player own;
        Result expected;
    };
    const Case cases[] = {
        {"own record as the command line says", {1001, 3}, Result::Accepted},
        {"own record at another chair", {1001, 2}, Result::NotOwnView},
        {"own record looking on", {1001, 3, 1}, Result::NotOwnView},
        {"own record missing", {1002, 3}, Result::NotOwnView},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto data = RoomDataBytes({.seated = {c.own, {2002, 0, 0, "east", "ee"}}});
        // NotOwnView is an answer about the own record, not a refusal: the checks below find the
        // data in place, and the caller decides what to do about it.
        EXPECT_EQ(state.TakeRoomData(data), c.expected);
        // Stored in every case.
        EXPECT_EQ(state.GetRoomNumber(), 7001);
        EXPECT_EQ(state.GetChairUserId(c.own.chair), c.own.userId);
        // A nickname is added in brackets after the name.
        EXPECT_EQ(state.GetChairPlayerFullName(0), "east[ee]");
    }
}

TEST_F(RoomStateTest, SeatedRecordsAreFoundBeforeOthers)
{
    // User 2002 is in both lists under different names, so the name that comes back shows which
    // list was searched first.
    const auto data = RoomDataBytes({
        .seated = {{1001, 3, 0, "me"}, {2002, 6, 0, "seated"}},
        .others = {{2002, 6, 1, "looker"}, {3003, 0, 1, "plain", ""}},
    });
    ASSERT_EQ(state.TakeRoomData(data), Result::Accepted);
    EXPECT_EQ(state.GetPlayerName(2002), "seated");
    // An empty nickname leaves the brackets out.
    EXPECT_EQ(state.GetPlayerFullName(3003), "plain");
    // The other players follow the chairs in one array, so the second of them is at kSeats + 1.
    EXPECT_EQ(state.Player(fw::RoomState::kSeats + 1)->userId, 3003);
    EXPECT_EQ(state.GetPlayerChair(4004), -1);
    EXPECT_EQ(state.GetPlayerName(4004), "");
    // Zero is the id found in unused slots, so it must not count as a listed user.
    EXPECT_FALSE(state.IsPlayerListed(0));
}

TEST_F(RoomStateTest, RefusesMalformedDataWithoutStoringIt)
{
    // Puts 1001 at chair 3 first, so that there is something for a bad message to damage.
    ASSERT_EQ(state.TakeRoomData(RoomDataBytes({.seated = {{1001, 3}}})), Result::Accepted);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> data;
    };
    // One more than the eight chairs, with every record present, so the count itself is what gets
    // refused.
    std::vector<Player> nine(9, Player{4000, 1});
    auto shortData = RoomDataBytes({.seated = {{5005, 3}, {6006, 1}}});
    // Cuts the last byte off the final player, while the counts still promise two whole records.
    shortData.resize(shortData.size() - 1);
    auto noTitles = RoomDataBytes({.seated = {{5005, 3}}, .titles = "a"});
    // Drops the 360-byte title block but leaves the flag in the room record that announces it.
    noTitles.resize(noTitles.size() - 360);
    // Most of these messages put 5005 at chair 3, so a reader that stored records before it
    // finished checking would replace 1001 there.
    const Case cases[] = {
        {"nine seated", RoomDataBytes({.seated = nine})},
        {"65 others", RoomDataBytes({.seated = {{5005, 3}}, .othersCount = 65})},
        {"negative count", RoomDataBytes({.seated = {{5005, 3}}, .othersCount = -1})},
        {"record cut short", shortData},
        {"title list missing", noTitles},
        {"room record only", std::vector<std::uint8_t>(444, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(state.TakeRoomData(c.data), Result::Malformed);
        EXPECT_EQ(state.GetChairUserId(3), 1001);
    }
}

TEST_F(RoomStateTest, NewRoomDataClearsEarlierSlots)
{
    ASSERT_EQ(state.TakeRoomData(
                  RoomDataBytes({.seated = {{1001, 3}, {2002, 1}}, .others = {{3003, 0, 1}}})),
              Result::Accepted);
    // The second message names neither 2002 nor 3003, so their slots have to be emptied, both
    // among the chairs and among the others.
    ASSERT_EQ(state.TakeRoomData(RoomDataBytes({.seated = {{1001, 3}}})), Result::Accepted);
    EXPECT_FALSE(state.IsPlayerListed(2002));
    EXPECT_FALSE(state.IsPlayerListed(3003));
}

TEST_F(RoomStateTest, SeatedRecordOutsideTheChairsIsNotStored)
{
    // Chairs run from 0 to 7. A record at 8 or -1 is skipped by itself and the message is still
    // accepted, unlike a count out of range, which refuses everything.
    const auto data = RoomDataBytes({.seated = {{1001, 3}, {2002, 8}, {2003, -1}}});
    EXPECT_EQ(state.TakeRoomData(data), Result::Accepted);
    EXPECT_FALSE(state.IsPlayerListed(2002));
    EXPECT_FALSE(state.IsPlayerListed(2003));
}

TEST_F(RoomStateTest, TitleListNamesTheTitleIndices)
{
    ASSERT_EQ(state.TakeRoomData(
                  RoomDataBytes({.seated = {{1001, 3}}, .titles = "新手|\xB8\xDF\xCA\xD6||late"})),
              Result::Accepted);
    EXPECT_EQ(state.GetLevelName(0), "新手");
    // The bytes come back as they were sent, with no conversion to another encoding.
    EXPECT_EQ(state.GetLevelName(1), "\xB8\xDF\xCA\xD6");
    // The list ends at the first empty name.
    EXPECT_EQ(state.GetLevelName(2), "");
    // The fourth name, "late", was in the text, but it stands behind the empty third one and is
    // therefore not reachable.
    EXPECT_EQ(state.GetLevelName(3), "");
}

// Bytes whose 32-bit word at offset k holds k + 1, so a field shows the offset it was read from.
std::vector<std::uint8_t> OffsetPattern(std::size_t size)
{
    // The size must be a multiple of four, or the last word would run past the end.
    std::vector<std::uint8_t> b(size);
    for (std::size_t at = 0; at < size; at += 4)
        roombytes::PutI32(b, at, static_cast<std::int32_t>(at + 1));
    return b;
}

// Writes a record into an empty buffer, so that the result can be compared byte by byte.
template <typename R> std::vector<std::uint8_t> Bytes(const R& record)
{
    std::vector<std::uint8_t> b;
    plat::ByteWriter out(b);
    record.Write(out);
    return b;
}

// Fills a record from the pattern, so a number read from offset 80 holds 81. The record starts
// zeroed, which makes a field that was skipped show up as 0.
template <typename R> R ReadPattern()
{
    const auto bytes = OffsetPattern(R::kSize);
    plat::ByteReader in(bytes);
    R r{};
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot be
    // used in a function that returns one.
    EXPECT_TRUE(R::Read(in, r));
    return r;
}

TEST(HallRecords, EachFieldIsReadFromItsOffset)
{
    const auto room = ReadPattern<fw::RoomRecord>();
    const auto table = ReadPattern<fw::TableRecord>();
    const auto player = ReadPattern<fw::PlayerRecord>();
    const auto wire = ReadPattern<fw::PlayerWireRecord>();
    struct Field {
        const char* name;
        std::int32_t value;
        std::int32_t offset;
    };
    // A text starts with the low byte of its offset's word (every text offset is below 255).
    auto text = [](const char* t) { return static_cast<std::int32_t>(t[0] & 0xFF); };
    const Field fields[] = {
        {"room number", room.roomNumber, 12},
        {"room options", room.options, 16},
        {"room name", text(room.name), 20},
        {"advert base", text(room.advertBase), 84},
        {"notice base", text(room.noticeBase), 148},
        {"place name", text(room.placeName), 212},
        {"notice period", room.noticePeriod, 280},
        {"room options 2", room.options2, 292},
        {"enter value", room.enterValue, 304},
        {"field 15", room.field15, 308},
        {"title list flag", room.titleListFlag, 320},
        {"table number", table.tableNo, 0},
        {"seated count", table.seatedCount, 8},
        {"others count", table.othersCount, 12},
        {"user id", player.userId, 0},
        {"flags", player.flags, 4},
        {"name", text(player.name), 20},
        {"nickname", text(player.nickname), 52},
        {"portrait", player.portraitId, 72},
        {"silver", player.silver, 80},
        {"title index", player.titleIndex, 84},
        {"title text", text(player.titleText), 88},
        {"points", player.points, 104},
        {"minutes", player.minutesPlayed, 108},
        {"drops", player.drops, 112},
        {"speed", player.netSpeed, 116},
        {"won", player.won, 120},
        {"lost", player.lost, 124},
        {"drawn", player.drawn, 128},
        {"seconds", player.secondsPlayed, 136},
        {"player table", player.tableNo, 140},
        {"chair", player.chair, 144},
        {"look-on", player.lookOn, 148},
        {"friend", player.isFriend, 160},
        {"unwelcome", player.isUnwelcome, 164},
        {"known", player.isKnown, 168},
        {"watching", text(player.watching), 192},
        {"wire user id", wire.userId, 0},
        {"wire flags", wire.flags, 4},
        {"wire table", wire.tableNo, 12},
        {"wire chair", wire.chair, 16},
        {"wire portrait", wire.portraitId, 24},
        {"wire speed", wire.netSpeed, 28},
        {"wire name", text(wire.name), 36},
        {"wire nickname", text(wire.nickname), 68},
        {"wire silver", wire.silver, 84},
        {"wire title index", wire.titleIndex, 88},
        {"wire points", wire.points, 92},
        {"wire drops", wire.drops, 96},
        {"wire won", wire.won, 100},
        {"wire lost", wire.lost, 104},
        {"wire drawn", wire.drawn, 108},
        {"wire seconds", wire.secondsPlayed, 116},
    };
    // Taking off the 1 that the pattern adds gives back the offset the field was read from, so a
    // failure prints the wrong offset beside the right one.
    for (const Field& f : fields)
        EXPECT_EQ(f.value - 1, f.offset) << f.name;
}

TEST(HallRecords, WireConversionFollowsTheFieldMap)
{
    // wire offset -> player record offset, for every word the wire carries.
    const std::pair<std::size_t, std::size_t> map[] = {
        {0, 0},    {4, 4},     {8, 8},     {12, 140},  {16, 144},  {20, 68},
        {24, 72},  {28, 116},  {32, 76},   {84, 80},   {88, 84},   {92, 104},
        {96, 112}, {100, 120}, {104, 124}, {108, 128}, {112, 132}, {116, 136},
    };
    // Texts: wire +36 holds the name, +68 the nickname.
    const std::pair<std::size_t, std::size_t> texts[] = {{36, 20}, {68, 52}};

    // First direction: a patterned player record is converted to the wire form and written out.
    const auto recordBytes = OffsetPattern(fw::PlayerRecord::kSize);
    plat::ByteReader recordIn(recordBytes);
    fw::PlayerRecord record{};
    ASSERT_TRUE(fw::PlayerRecord::Read(recordIn, record));
    fw::PlayerWireRecord toWire{};
    fw::PlayerRecordToWire(toWire, record);
    const auto wireOut = Bytes(toWire);

    // Second direction, with its own pattern, so that an error in one conversion cannot be
    // cancelled by the same error in the other.
    const auto wireBytes = OffsetPattern(fw::PlayerWireRecord::kSize);
    plat::ByteReader wireIn(wireBytes);
    fw::PlayerWireRecord wire{};
    ASSERT_TRUE(fw::PlayerWireRecord::Read(wireIn, wire));
    fw::PlayerRecord fromWire{};
    fw::CopyWireFields(fromWire, wire);
    const auto recordOut = Bytes(fromWire);

    // For the pair 12 and 140, the wire's word at 12 must hold 141, and the record's word at 140
    // must hold 13.
    for (const auto& [w, r] : map) {
        EXPECT_EQ(plat::GetU32LE(wireOut.data() + w), r + 1) << "to wire +" << w;
        EXPECT_EQ(plat::GetU32LE(recordOut.data() + r), w + 1) << "from wire +" << w;
    }
    for (const auto& [w, r] : texts) {
        // Comparing the first byte is enough to tell where a text came from, as neighbouring words
        // of the pattern differ in it.
        EXPECT_EQ(wireOut[w], recordBytes[r]) << "text to wire +" << w;
        EXPECT_EQ(recordOut[r], wireBytes[w]) << "text from wire +" << w;
    }
    // The wire's tail carries nothing; the record's fields off the wire stay as they were.
    EXPECT_TRUE(std::all_of(wireOut.begin() + 120, wireOut.end(), [](auto b) { return b == 0; }));
    // The target was zeroed before the conversion, so a zero here means the field was left alone.
    EXPECT_EQ(fromWire.isFriend, 0);
    EXPECT_EQ(plat::GetU32LE(recordOut.data() + 192), 0u);
}

// Makes a wire record with just the fields these tests look at; the rest, names included, stay
// zero.
fw::PlayerWireRecord Wire(int userId, int chair, int seconds = 0)
{
    fw::PlayerWireRecord w{};
    w.userId = userId;
    w.chair = chair;
    w.secondsPlayed = seconds;
    w.titleIndex = 0;
    return w;
}

// Puts the wire records behind a zeroed head of the given size. The caller still has to write the
// count and the other head fields, which differ between the two messages.
std::vector<std::uint8_t> Body(std::size_t head, const std::vector<fw::PlayerWireRecord>& wires)
{
    std::vector<std::uint8_t> body(head, 0);
    plat::ByteWriter out(body);
    for (const auto& w : wires)
        w.Write(out);
    return body;
}

TEST_F(RoomStateTest, RandomSeatTakesTheOwnPlaceInTheList)
{
    // The head has the table at 4, the count at 8 and the user ids from 12 on. User 1001 is third
    // in that list, so the own chair becomes 2.
    auto body = Body(64, {Wire(7, 0), Wire(8, 1), Wire(1001, 2)});
    roombytes::PutI32(body, 4, 11);
    roombytes::PutI32(body, 8, 3);
    roombytes::PutI32(body, 12, 7);
    roombytes::PutI32(body, 16, 8);
    roombytes::PutI32(body, 20, 1001);
    ASSERT_TRUE(state.ApplyRandomSeat(body));
    EXPECT_EQ(state.GetMyChair(), 2);
    EXPECT_EQ(state.GetTableNo(), 11);
    EXPECT_EQ(state.Table().seatedCount, 3);
    EXPECT_EQ(state.GetChairUserId(2), 1001);

    // Nine is more than there are chairs.
    roombytes::PutI32(body, 8, 9);
    EXPECT_FALSE(state.ApplyRandomSeat(body));
    // The count is put right again, so the missing last byte is the one thing wrong with the next
    // attempt.
    roombytes::PutI32(body, 8, 3);
    body.pop_back();
    EXPECT_FALSE(state.ApplyRandomSeat(body));
}

TEST_F(RoomStateTest, TableChangeSeatsEachRecordAtItsChair)
{
    // Here the head has the table at 8, the own chair at 12 and the count at 16. A record's place
    // in the list does not matter: the first one goes to chair 3 because it says so.
    auto body = Body(68, {Wire(7, 3), Wire(1001, 1), Wire(9, 8)});
    roombytes::PutI32(body, 8, 4);
    roombytes::PutI32(body, 12, 1);
    roombytes::PutI32(body, 16, 3);
    ASSERT_TRUE(state.ApplyTableChange(body));
    EXPECT_EQ(state.GetMyChair(), 1);
    EXPECT_EQ(state.GetTableNo(), 4);
    EXPECT_EQ(state.GetChairUserId(3), 7);
    EXPECT_EQ(state.GetChairUserId(1), 1001);
    EXPECT_FALSE(state.IsPlayerListed(9)); // wire chair 8 is no chair

    roombytes::PutI32(body, 12, 8);
    EXPECT_FALSE(state.ApplyTableChange(body));
    // The refused message leaves the chair from the accepted one in force.
    EXPECT_EQ(state.GetMyChair(), 1);
}

TEST_F(RoomStateTest, WireRecordRoundTripsThroughThePlayerRecord)
{
    // The titles are needed so that index 1 can be turned into the text "b".
    ASSERT_EQ(state.TakeRoomData(RoomDataBytes({.seated = {{1001, 3}}, .titles = "a|b"})),
              Result::Accepted);
    fw::PlayerWireRecord wire = Wire(42, 5, 150);
    wire.titleIndex = 1;
    // These two values have no use of their own in the test; being nonzero, they show that the
    // player record carries them through to the way back.
    wire.carried8 = 81;
    wire.carried112 = 112;
    std::strcpy(wire.name, "name");
    fw::PlayerRecord record{};
    record.isFriend = 1; // not on the wire: kept
    EXPECT_FALSE(state.PlayerRecordFromWire(record, wire));
    // Whole minutes only: 150 / 60 gives 2.
    EXPECT_EQ(record.minutesPlayed, 2);
    EXPECT_STREQ(record.titleText, "b");
    EXPECT_EQ(record.isFriend, 1);
    fw::PlayerWireRecord back{};
    fw::PlayerRecordToWire(back, record);
    std::vector<std::uint8_t> a;
    std::vector<std::uint8_t> b;
    plat::ByteWriter wa(a);
    plat::ByteWriter wb(b);
    wire.Write(wa);
    back.Write(wb);
    // Comparing the written bytes covers every field that the wire form has, without listing them.
    EXPECT_EQ(a, b);

    wire.titleIndex = 9;
    wire.secondsPlayed = -1;
    EXPECT_TRUE(state.PlayerRecordFromWire(record, wire));
    // There are two titles, so index 9 names none, and the "b" left from the first conversion is
    // cleared.
    EXPECT_STREQ(record.titleText, "");
}

TEST_F(RoomStateTest, LookerOnTakesTheFirstFreeOtherSlot)
{
    fw::PlayerRecord r{};
    // Fills every slot for other players, with ids that rise from 100 in the order of adding.
    for (int i = 0; i < fw::RoomState::kOthers; ++i) {
        r.userId = 100 + i;
        ASSERT_TRUE(state.AddOtherPlayer(r));
    }
    r.userId = 999;
    // With no slot free the new player is refused, and nobody is pushed out.
    EXPECT_FALSE(state.AddOtherPlayer(r));
    // The first one added took the first slot after the chairs; the lookup accepts such an index
    // as well as a real chair.
    EXPECT_EQ(state.GetChairUserId(fw::RoomState::kSeats), 100);
}

} // namespace
