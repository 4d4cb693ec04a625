/*
 * Checks the rules behind the player list without creating a list window: where a row goes, which
 * users a score message names, how results change the stored players, who may be called, and how
 * colours, columns and the popup are worked out. Most cases start from the same small room, and
 * message bodies are built at explicit byte offsets so that a shifted field shows up as a wrong
 * number.
 */
#include "framework/PlayerListLogic.h"

#include <vector>

#include <gtest/gtest.h>

#include "framework/RoomState.h"
#include "platform/core/Text.h"
#include "tests/framework/LayoutBytes.h"
#include "tests/framework/RoomBytes.h"
#include "tests/platform/core/TempDir.h"

namespace
{

// Own user 11 at chair 1; 10 at chair 0, 12 at chair 2, 13 at chair 3; 20 and 21 look on.
fw::RoomState MakeRoom(int lookOn = 0)
{
    fw::RoomState room;
    fw::HallCommandLine line;
    line.userId = 11;
    line.chair = 1;
    line.lookOn = lookOn;
    room.SetCommandLine(line);
    // With lookOn set to 1 the own record, which says 0, disagrees with the command line. The
    // records are stored all the same, so the result is not looked at.
    room.TakeRoomData(roombytes::RoomDataBytes(
        {.seated = {{10, 0, 0, "a"}, {11, 1, 0, "b"}, {12, 2, 0, "c"}, {13, 3, 0, "d"}},
         .others = {{20, 0, 1, "w"}, {21, 2, 1, "x"}}}));
    return room;
}

TEST(PlayerListLogic, InsertionTable)
{
    const fw::RoomState room = MakeRoom();
    // The rows are the user ids already listed, from top to bottom. For rows 10, 999, 13 and user
    // 12 at chair 2: 10 sits lower, 999 is not in the room, 13 at chair 3 sits higher, so the
    // answer is 2, with the unknown row still counted.
    const struct {
        const char* name;
        std::vector<int> rows;
        int user;
        int position;
    } cases[] = {
        {"between chairs 0 and 2", {10, 12}, 11, 1},
        {"before the lookers-on", {10, 20}, 12, 1},
        {"first when the list holds only higher chairs", {12, 13}, 10, 0},
        {"last after lower chairs", {10, 11}, 13, 2},
        {"unknown users are passed over", {10, 999, 13}, 12, 2},
        {"looker-on always last", {10, 11, 20}, 21, 3},
        {"into an empty list", {}, 12, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The lookup is dereferenced at once, so each case must name a user that MakeRoom put in
        // the room.
        EXPECT_EQ(fw::InsertPosition(c.rows, room, *room.FindPlayer(c.user)), c.position);
    }
}

TEST(PlayerListLogic, ScoreUsersAreReadWithinTheBody)
{
    // A 20-byte head with the count at 0, then 52-byte entries that begin with the user id: 20, 72
    // and 124. Order in the body is kept in the result.
    auto body = LayoutBytes(20 + 3 * 52).I(0, 3).I(20, 13).I(72, 10).I(124, 12);
    EXPECT_EQ(fw::ScoreUpdateUsers(body.b), (std::vector<int>{13, 10, 12}));
    // A count beyond the body reads only the entries that are there.
    body.I(0, 1000);
    // A thousand entries would need 52020 bytes, but the body has 176, which is room for three.
    EXPECT_EQ(fw::ScoreUpdateUsers(body.b).size(), 3u);
    EXPECT_TRUE(fw::ScoreUpdateUsers(LayoutBytes(20).I(0, -4).b).empty());
}

TEST(PlayerListLogic, SeatedResultTakesAtMostEightChairs)
{
    fw::RoomState room = MakeRoom();
    // The count of a million must not drive the loop past the per-chair arrays.
    auto result = LayoutBytes(1028).I(8, 1000000);
    for (int i = 0; i < 4; ++i) {
        // Points are the value at 160 plus the change at 288, silver the value at 192 plus the
        // change at 320, each four bytes per chair. Chair 2 gets 20 + 1 = 21 points and 100 + 2 =
        // 102 silver.
        result.I(160 + 4 * i, 10 * i).I(288 + 4 * i, 1).I(192 + 4 * i, 100).I(320 + 4 * i, i);
        // Title texts take 16 bytes per chair, unlike the four-byte numbers before them.
        result.I(384 + 4 * i, i + 2).T(416 + 16 * i, "lvl");
    }
    result.I(192, 0x7FFFFFFF).I(320, 5); // silver that would wrap stays at the top
    EXPECT_EQ(fw::ApplySeatedResult(room, result.b), (std::vector<int>{10, 11, 12, 13}));
    EXPECT_EQ(room.Player(2)->points, 21);
    EXPECT_EQ(room.Player(2)->silver, 102);
    EXPECT_EQ(room.Player(0)->silver, 0x7FFFFFFF);
    EXPECT_EQ(room.Player(3)->titleIndex, 5);
    EXPECT_STREQ(room.Player(3)->titleText, "lvl");
    EXPECT_TRUE(fw::ApplySeatedResult(room, LayoutBytes(1028).I(8, 0).b).empty());
}

TEST(PlayerListLogic, CofferSilverOnlyForAChair)
{
    fw::RoomState room = MakeRoom();
    // User id at 0, chair at 4, silver at 16. The return value is the user whose silver changed,
    // or 0 when the body is refused.
    EXPECT_EQ(fw::ApplyCofferSilver(room, LayoutBytes(24).I(0, 12).I(4, 2).I(16, 77).b), 12);
    EXPECT_EQ(room.Player(2)->silver, 77);
    EXPECT_EQ(fw::ApplyCofferSilver(room, LayoutBytes(24).I(0, 12).I(4, 8).I(16, 5).b), 0);
    EXPECT_EQ(fw::ApplyCofferSilver(room, LayoutBytes(24).I(0, 12).I(4, -1).I(16, 5).b), 0);
    // Both refused bodies carried 5, so 77 proves that neither was stored under user 12.
    EXPECT_EQ(room.Player(2)->silver, 77);
}

TEST(PlayerListLogic, CallItemRule)
{
    const fw::RoomState room = MakeRoom();
    // The target must be another listed user who is seated, and the own user must be seated too.
    EXPECT_TRUE(fw::MayCallPlayer(room, 12));
    EXPECT_FALSE(fw::MayCallPlayer(room, 11)); // the own row
    EXPECT_FALSE(fw::MayCallPlayer(room, 20)); // a looker-on
    EXPECT_FALSE(fw::MayCallPlayer(room, 999));
    EXPECT_FALSE(fw::MayCallPlayer(MakeRoom(1), 12)); // the own user looks on
}

TEST(PlayerListLogic, ColoursFromTheUserFile)
{
    TempDir dir;
    // Nothing has been written under this name yet, so the defaults come back.
    const fw::PlayerColours defaults = fw::ReadPlayerColours(dir.File("1.dat"));
    EXPECT_EQ(defaults.friendColour, 8421440u);
    EXPECT_EQ(defaults.knownColour, 10715996u);
    EXPECT_EQ(defaults.unwelcomeColour, 3158064u);
    dir.Write("1.dat", "[PLAYER]\nFriendColor=255\nKnowColor=junk\n");
    const fw::PlayerColours read = fw::ReadPlayerColours(dir.File("1.dat"));
    EXPECT_EQ(read.friendColour, 255u);
    // A value that is present but not a number reads as 0; it does not fall back to the default.
    EXPECT_EQ(read.knownColour, 0u);
}

TEST(PlayerListLogic, ColumnSpecPutsSilverFirstInASilverRoom)
{
    // The spec is GBK, so it is converted before the comparison. In a silver room 银子 moves to
    // second place and takes the 80, leaving 60 for 积分; otherwise the two numbers are the other
    // way round.
    EXPECT_EQ(plat::GbkToUtf8(fw::PlayerColumnSpec(true)),
              "用户名|140|0|银子|80|0|级别|60|0|积分|60|0|旁观对象|100|0|");
    EXPECT_EQ(plat::GbkToUtf8(fw::PlayerColumnSpec(false)),
              "用户名|140|0|级别|60|0|积分|80|0|银子|60|0|旁观对象|100|0|");
}

TEST(PlayerListLogic, PopupPlaceAt96And120Dpi)
{
    // Main window's bottom-right at (1000, 700), work area's bottom at 740.
    const fw::PopupPlace at96 = fw::LookOnPopupPlace(1000, 700, 740, 96, 96);
    EXPECT_EQ(at96.width, 160);
    EXPECT_EQ(at96.height, 80);
    // The right edge less the width and a gap of 10: 1000 - 160 - 10 = 830.
    EXPECT_EQ(at96.left, 830);
    // The 40 pixels from the window's bottom to the work area's bottom, plus the gap of 10.
    EXPECT_EQ(at96.raise, 50);
    const fw::PopupPlace at120 = fw::LookOnPopupPlace(1000, 700, 740, 120, 120);
    EXPECT_EQ(at120.width, 200);
    EXPECT_EQ(at120.height, 100);
    // The gap grows with the resolution and is cut to whole pixels: 10 * 120 / 96 = 12.5, so 12.
    EXPECT_EQ(at120.left, 1000 - 200 - 12);
    // The 40 is already a distance in pixels, so it is not scaled; only the gap is.
    EXPECT_EQ(at120.raise, 12 + 40);
}

} // namespace
