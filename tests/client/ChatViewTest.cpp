/*
 * Checks the chat text the game writes itself, first from the line builders alone and then as the
 * chat pane shows it in a real frame. The pane tests fill the app's state, call the pane and
 * compare its plain text, in which the colour tags no longer appear.
 */
#include "client/ChatView.h"

#include <array>

#include <gtest/gtest.h>

#include "client/GameChatLines.h"
#include "platform/core/ByteIo.h"
#include "tests/client/FrameFixture.h"

namespace
{

class ChatPane : public clienttest::FrameFixture
{
protected:
    ChatPane() { Open(); }
    // Packs each int as four little-endian bytes, the payload form the pane's calls below are
    // given: 13 becomes 0D 00 00 00.
    template <std::size_t N> static std::array<std::uint8_t, N * 4> Ints(std::array<int, N> v)
    {
        std::array<std::uint8_t, N * 4> out{};
        for (std::size_t i = 0; i < N; ++i)
            plat::PutU32LE(out.data() + 4 * i, static_cast<std::uint32_t>(v[i]));
        return out;
    }
};

} // namespace

TEST(GameChatLines, NamesLoseTheirTagCharactersButKeepGbk)
{
    // "张<三>" in GBK: the two characters stay, '<' and '>' go.
    EXPECT_EQ(client::ChatName("\xD5\xC5<\xC8\xFD>"), "张三");
    EXPECT_EQ(client::SeeCardsLine("x", 1, "y"), " <c=2906200>x允许y看牌 \r\n");
    EXPECT_EQ(client::RoundHeaderLine(3, 50), "【第3局】基础分<c=255>50<>分\r\n");
}

TEST_F(ChatPane, TheGameWritesItsFourLines)
{
    m_app.State().Set(offsetof(rules::GameSnapshotRecord, gameCount), 3);
    m_app.State().Set(offsetof(rules::GameSnapshotRecord, baseStake), 50);
    m_app.State().SetMainChair(3);
    // With -1 as the caller, the 叫主 line names 系统 instead of a player.
    m_app.State().SetLastCaller(-1);
    Chat()->AddRoundHeader();
    Chat()->AddPlayerStarted(Ints<1>({13}));
    Chat()->AddCallResult();
    Chat()->AddSeeCardsLine(Ints<6>({11, 7, 4, 1, 20, 0}));
    Chat()->AddSeeCardsLine(Ints<5>({11, 7, 4, 1, 20})); // short: dropped
    const std::string full = plat::GbkToUtf8(m_app.Room().GetPlayerFullName(13));
    EXPECT_EQ(ChatText(), "【第3局】基础分50分\n " + full +
                              " 已经开始\n 叫主：系统\n 坐庄：d\n\n " + "me禁止w看牌 \n");
}

TEST_F(ChatPane, NamesWithMarkupCannotOpenTags)
{
    // Only the angle brackets go, so the rest of the tag stays as plain text: s=90big.
    Rename(0, "<s=90>big");
    Rename(3, "d<z=5>");
    m_app.State().SetMainChair(3);
    m_app.State().SetLastCaller(0);
    Chat()->AddCallResult();
    EXPECT_EQ(ChatText(), " 叫主：s=90big\n 坐庄：dz=5\n\n");
}
