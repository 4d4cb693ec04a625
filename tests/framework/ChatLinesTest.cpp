/*
 * Turns values and hand-built server records into the chat lines the player sees, and compares
 * them byte for byte or as UTF-8 text. MakeRoom supplies the people whose names and memberships
 * the lines depend on; LayoutBytes puts numbers and text at fixed offsets, and S hands the bytes
 * to the function under test. The resulting GBK text goes through U before it meets the Chinese
 * literals. The later tests cover input cutting, the pause between sends and the choice of links
 * that may open. The tests share no mutable state, so their order does not matter.
 */
#include "framework/ChatLines.h"

#include <string>

#include <gtest/gtest.h>

#include "framework/RoomState.h"
#include "platform/core/Text.h"
#include "tests/framework/LayoutBytes.h"
#include "tests/framework/RoomBytes.h"

namespace
{

using fw::chat::SendGuard;

// User 5001 at chair 2 of table 5; "bob" (a member) at chair 0, "<z=1>eve" looking on.
fw::RoomState MakeRoom()
{
    fw::RoomState room;
    fw::HallCommandLine line;
    line.userId = 5001;
    line.tableNo = 5;
    line.chair = 2;
    room.SetCommandLine(line);
    room.TakeRoomData(
        roombytes::RoomDataBytes({.seated = {{5001, 2, 0, "alice"}, {5002, 0, 0, "bob"}},
                                  .others = {{5003, 0, 1, "<z=1>eve"}}}));
    // Bob's record exists once the room data is taken, so the flag comes last; the amulet case
    // needs it, as alice without it gets no line.
    room.MutablePlayer(0)->flags = fw::kPlayerMember;
    return room;
}

std::string U(const std::string& gbk)
{
    return plat::GbkToUtf8(gbk);
}

// The span borrows the bytes of b. A temporary LayoutBytes lives until the end of the full
// expression, so use the span within the same call.
std::span<const std::uint8_t> S(const LayoutBytes& b)
{
    return b.b;
}

TEST(ChatLines, PinnedGbkBytes)
{
    // Expected bytes from Python's GBK codec.
    EXPECT_EQ(fw::chat::EchoLine("hi"), " \xCE\xD2\xCB\xB5\xA3\xBA<c=8421440>hi<>\r\n");
    // Table numbers count from 0 and are shown from 1, so 5 reads as 6. The literal is split
    // before that 6 because a hex escape would take it as a further digit.
    EXPECT_EQ(fw::chat::TableChangedLine(5),
              " <c=255>\xC4\xFA\xD2\xD1\xBE\xAD\xB1\xBB\xBB\xBB\xB5\xBD\xB5\xDA"
              "6\xD7\xC0\r\n");
}

TEST(ChatLines, EveryLineOfTheTable)
{
    const fw::RoomState room = MakeRoom();
    // Copies, so setting the table leaves the room's own records alone.
    fw::PlayerRecord bob = *room.Player(0);
    bob.tableNo = 5;
    fw::PlayerRecord own = *room.Player(2);
    own.tableNo = 5;
    // The value at +8 picks the wording: 1 is taken out, 2 is put in. Amount and new balance
    // follow at +12 and +16; the base silver at +20 shows up in the taken case as a second line.
    const auto coffer = LayoutBytes(24).I(0, 5002).I(4, 0).I(8, 1).I(12, 300).I(16, 700).I(20, 50);
    const auto saved = LayoutBytes(24).I(0, 5002).I(8, 2).I(12, 40).I(16, 60);
    // User ids start at +4 and their points at +36, in the same order: 5002 pairs with 15, 5001
    // with 9.
    const auto amulet = LayoutBytes(68).I(0, 1).I(4, 5002).I(36, 15).I(8, 5001).I(40, 9);
    const struct {
        const char* name;
        std::string line;
        std::string expected;
    } cases[] = {
        {"welcome", fw::chat::WelcomeLine("R<1>", "P", 5),
         " 欢迎来到<s=180,c=10715996,e=b>R1\r\n<> 您的位置：P 第6桌\r\n"},
        {"looker-on enters", fw::chat::LookerOnEnterLine("<z=1>eve"),
         " <c=2906200>z=1eve进入旁观 \r\n"},
        {"looker-on leaves", fw::chat::LookerOnLeaveLine("eve"), " <c=2906200>eve退出旁观 \r\n"},
        {"face", fw::chat::FaceEchoLine(12), " 我说：<><z=12>\r\n"},
        {"random seat", fw::chat::RandomSeatedLine(0), " <c=255>您已经被随机分配到第1桌\r\n"},
        {"enter table", *fw::chat::EnterTableLine(bob, room), " <c=255>bob进入第6桌 \r\n"},
        {"own leave", *fw::chat::LeaveTableLine(own, room), " <c=255>您离开第6桌 \r\n"},
        {"call", *fw::chat::CallLine(S(LayoutBytes(40).I(0, 5002).I(16, 5001)), room),
         " bob呼叫 <c=32768>alice\r\n"},
        // +0 is the sender's user id; his name comes from the player records.
        {"chat keeps faces",
         *fw::chat::PlayerChatLine(S(LayoutBytes(60).I(0, 5002).T(48, "<z=3>x")), room),
         " bob说：<c=8421440><z=3>x\r\n"},
        {"chat of a looker-on",
         *fw::chat::PlayerChatLine(S(LayoutBytes(60).I(0, 5003).T(48, "y")), room),
         " z=1eve说：<c=8421440>y\r\n"},
        {"taken", fw::chat::CofferLines(S(coffer), room),
         "【保险箱】<c=255>bob<>从保险箱中取出<c=255>300<>两银子, 现有<c=255>700<>两银子 \r\n"
         "【保险箱】当前基础银为<c=255>50<>两 \r\n"},
        {"saved", fw::chat::CofferLines(S(saved), room),
         "【保险箱】<c=255>bob<>存入<c=255>40<>两银子到保险箱, 现有<c=255>60<>两银子 \r\n"},
        // Only members with points above 0 get a line.
        {"amulet", fw::chat::AmuletLines(S(amulet), room),
         " <c=15114240>bob<>发动<c=15114240>会员积分护身符<>技能，补回<c=255>15<>分\r\n"},
        {"amulet off", fw::chat::AmuletLines(S(LayoutBytes(68).I(4, 5002).I(36, 15)), room), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(U(c.line), c.expected);
    }
}

TEST(ChatLines, ServerTextKinds)
{
    const fw::RoomState room = MakeRoom();
    // Sender at +0, kind at +8, text at +36. Kind 8 gets a speaker's prefix, kind 2 none.
    const auto text = [&](int user, int kind, const char* t) {
        return fw::chat::ServerTextLine(S(LayoutBytes(64).I(0, user).I(8, kind).T(36, t)), room);
    };
    // Server texts are markup of their own and stay as they come.
    EXPECT_EQ(U(*text(0, 2, "<c=255>sys<>")), "<c=255>sys<>");
    EXPECT_EQ(U(*text(5001, 8, "<z=2>hello")), " 我说：<z=2>hello");
    EXPECT_EQ(U(*text(5003, 8, "hi")), " z=1eve说：hi");
    EXPECT_EQ(U(*text(5002, 8, "yo")), " bob说：yo");
    EXPECT_FALSE(text(7777, 8, "who"));
    // Bob is in the room, so the kind alone leaves this without a line.
    EXPECT_FALSE(text(5002, 3, "other kind"));
    // A sender who is not in the list has no name, and his line is not shown.
    EXPECT_FALSE(fw::chat::PlayerChatLine(S(LayoutBytes(60).I(0, 7777).T(48, "nameless")), room));
    // The field at +0 is read as a number, so bob's name there does not find him.
    EXPECT_FALSE(fw::chat::PlayerChatLine(S(LayoutBytes(60).T(0, "bob").T(48, "x")), room));
}

TEST(ChatLines, PlainKeepsTwoByteCharactersWhole)
{
    // 0xBC 0x3C is no character: the '<' after the lead byte still goes.
    EXPECT_EQ(fw::chat::Plain("a<b>\xD6\xD0\xBC<"), "ab\xD6\xD0\xBC");
    // Percent signs are plain text here; a formatting step that took the name as its format would
    // change them.
    EXPECT_EQ(fw::chat::Plain("%s%d"), "%s%d");
    EXPECT_EQ(U(fw::chat::LookerOnEnterLine("%s%d")), " <c=2906200>%s%d进入旁观 \r\n");
}

TEST(ChatLines, InputCutOnACharacterBoundary)
{
    // The limit is 61 bytes. Below, 59 + 2 fills it exactly and the x after it is dropped.
    EXPECT_EQ(fw::chat::CutInput(std::string(70, 'a')), std::string(61, 'a'));
    // 60 ASCII bytes then a two-byte character that would end at byte 62: left out whole.
    EXPECT_EQ(fw::chat::CutInput(std::string(60, 'a') + "\xD6\xD0"), std::string(60, 'a'));
    EXPECT_EQ(fw::chat::CutInput(std::string(59, 'a') + "\xD6\xD0x"),
              std::string(59, 'a') + "\xD6\xD0");
}

TEST(ChatLines, SendGuardWaitsTwoSeconds)
{
    SendGuard guard;
    // A guard that has sent nothing lets even tick 5 through, although less than two seconds have
    // passed since tick 0.
    EXPECT_TRUE(guard.MaySend(5));
    guard.Sent(1000);
    EXPECT_FALSE(guard.MaySend(1000));
    EXPECT_FALSE(guard.MaySend(2999));
    EXPECT_TRUE(guard.MaySend(3000));
    // The tick wraps after 49 days; the gap still counts.
    guard.Sent(0xFFFFFF00u);
    // Unsigned subtraction carries across the wrap: 0x100 - 0xFFFFFF00 is 0x200, or 512 ms, still
    // too soon; 0x800 gives 0x900, or 2304 ms.
    EXPECT_FALSE(guard.MaySend(0x100));
    EXPECT_TRUE(guard.MaySend(0x800));
}

} // namespace

namespace
{

TEST(ChatLines, OnlyWebAddressesAndHallSchemesOpen)
{
    // Outer spaces and a hall prefix are removed, and what remains must itself be an http or https
    // address with something after the slashes. Schemes match in either case, but the address
    // keeps its spelling.
    const struct {
        const char* target;
        std::optional<std::string> opened;
    } cases[] = {
        {"  http://example.com/a ", "http://example.com/a"},
        {"HTTPS://Example.com", "HTTPS://Example.com"},
        {"voknew:http://h.example/x", "http://h.example/x"},
        {"VOKOLD:https://h.example", "https://h.example"},
        {"file:///etc/passwd", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        {"http://", std::nullopt},
        {"voknew:file:///x", std::nullopt},
        {"--help", std::nullopt},
        {"www.example.com", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(fw::chat::OpenableChatLink(c.target), c.opened);
    }
}

} // namespace
