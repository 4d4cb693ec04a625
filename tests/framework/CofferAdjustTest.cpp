#include "framework/CofferAdjust.h"

#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/GameConnection.h"
#include "platform/core/ByteIo.h"
#include "standins/server/StandinServer.h"
#include "tests/framework/TestGameHost.h"
#include "tests/net/OxtTestPeer.h"

namespace
{

constexpr int kPassword = 24680;
constexpr int kCarried = 4321; // the own seated record's silver in TestGameHost

// Start hands this same key to both the server and the client.
plat::Key128 TestKey()
{
    plat::Key128 key{};
    std::copy(oxttest::kKey.begin(), oxttest::kKey.end(), key.begin());
    return key;
}

// What the adjustment showed, and the answer it gets to a challenge.
struct RecordingPrompts : fw::CofferPrompts {
    void ShowStatus(const std::string& text, bool show) override
    {
        // Calls that hide the status are dropped, so the list holds just the texts that appeared,
        // in order.
        if (show)
            statuses.push_back(text);
    }
    // Adds the time up without sleeping, so a test can check the pause and still run fast.
    void Pause(int ms) override { paused += ms; }
    void Message(const std::string& text) override { messages.push_back(text); }
    bool AskAnswer(int challenge, int& out) override
    {
        // Noted before the cancel check, so a challenge that is then cancelled counts as asked
        // too.
        challenges.push_back(challenge);
        if (!answer)
            return false;
        // The value 1 is a marker that has the right answer worked out from the challenge. Other
        // nonzero values, such as the 7 used below, go out as they are.
        out = answer == 1 ? srv::ProtectAnswer(challenge, kPassword) : answer;
        return true;
    }
    int answer = 1; // 0: cancelled, 1: the right answer, else that answer
    std::vector<std::string> statuses;
    std::vector<std::string> messages;
    std::vector<int> challenges;
    int paused = 0;
};

// The client of TestGameHost entered at the stand-in server.
class CofferAdjust : public testing::Test
{
protected:
    // Without a password the server hands out no challenge. A failed ASSERT leaves only this
    // function, so the calling test still runs on.
    void Start(std::optional<int> password)
    {
        srv::ServerOptions options;
        options.startSilver = kCarried;
        options.startCoffer = 100000;
        options.protectPassword = password;
        m_server = std::make_unique<srv::StandinServer>(options, TestKey());
        // Started with port 0; the client asks the server for the real port below.
        ASSERT_TRUE(m_server->Start(0));
        m_client.SetApp(&m_host);
        ASSERT_TRUE(m_client.Init(TestKey()));
        int why = 0;
        ASSERT_TRUE(m_client.Connect("", "127.0.0.1", m_server->Port(), why));
        std::string text;
        ASSERT_TRUE(m_client.EnterGame(text)) << text;
    }
    void TearDown() override
    {
        m_client.Close();
        // Null when a test ended before Start had made the server.
        if (m_server)
            m_server->Stop();
    }
    // Coffer and carried silver as the server keeps them.
    std::pair<int, int> Held()
    {
        std::string text;
        std::array<std::uint8_t, 32> out{};
        EXPECT_TRUE(m_client.QueryCoffer(text, out)) << text;
        // The reply holds little-endian numbers: the coffer at byte 4 and the carried silver at
        // byte 8.
        return {static_cast<int>(plat::GetU32LE(out.data() + 4)),
                static_cast<int>(plat::GetU32LE(out.data() + 8))};
    }
    fw::AdjustResult Adjust(int target)
    {
        // States kCarried on each call, so a second call in one test is right only if the first
        // moved nothing.
        return fw::AdjustSilverTo(m_client, m_prompts, kCarried, target, "\xC5\xC6\xD7\xC0");
    }

    TestGameHost m_host;
    CGameConnection m_client;
    std::unique_ptr<srv::StandinServer> m_server;
    RecordingPrompts m_prompts;
};

TEST_F(CofferAdjust, EqualAsksNothing)
{
    Start(std::nullopt);
    EXPECT_EQ(Adjust(kCarried), fw::AdjustResult::Equal);
    EXPECT_EQ(m_prompts.messages, std::vector<std::string>{"当前银子等于设定值。"});
    EXPECT_TRUE(m_prompts.statuses.empty());
    EXPECT_EQ(Held(), std::make_pair(100000, kCarried));
}

TEST_F(CofferAdjust, SavesTheDifference)
{
    Start(std::nullopt);
    // 4321 carried less the target 1000 leaves 3321 to save, so the coffer goes from 100000 to
    // 103321.
    EXPECT_EQ(Adjust(1000), fw::AdjustResult::Saved);
    EXPECT_EQ(m_prompts.statuses, std::vector<std::string>{"正在存银子，请您稍候......"});
    ASSERT_EQ(m_prompts.messages.size(), 1u);
    EXPECT_EQ(m_prompts.messages[0],
              "设定成功。\r\n\r\n(已经存入保险箱 3321 两，\r\n牌桌当前有银子 1000 两)");
    EXPECT_EQ(m_prompts.paused, 100);
    EXPECT_EQ(Held(), std::make_pair(103321, 1000));
}

TEST_F(CofferAdjust, TakesWithoutAProtectionPassword)
{
    Start(std::nullopt);
    // The target is above what is carried, so 5000 - 4321 = 679 comes out of the coffer.
    EXPECT_EQ(Adjust(5000), fw::AdjustResult::Taken);
    EXPECT_TRUE(m_prompts.challenges.empty());
    EXPECT_EQ(m_prompts.messages.back(),
              "设定成功。\r\n\r\n(已经从保险箱中取出 679 两，\r\n牌桌当前有银子 5000 两)");
    EXPECT_EQ(Held(), std::make_pair(100000 - 679, 5000));
}

TEST_F(CofferAdjust, TakesWithTheChallengeAnswered)
{
    Start(kPassword);
    EXPECT_EQ(Adjust(5000), fw::AdjustResult::Taken);
    EXPECT_EQ(m_prompts.challenges.size(), 1u);
    // The order matters: the protection query comes first, and the taking starts only once the
    // challenge has been answered.
    EXPECT_EQ(m_prompts.statuses, (std::vector<std::string>{"正在查询保护密码，请稍等......",
                                                            "正在取银子，请您稍等......"}));
    EXPECT_EQ(Held(), std::make_pair(100000 - 679, 5000));
}

TEST_F(CofferAdjust, CancelledOrWrongAnswerTakesNothing)
{
    Start(kPassword);
    m_prompts.answer = 0;
    EXPECT_EQ(Adjust(5000), fw::AdjustResult::Cancelled);
    EXPECT_TRUE(m_prompts.messages.empty());
    // Only the query's status appeared, so the flow stopped before it began to take anything.
    EXPECT_EQ(m_prompts.statuses.size(), 1u);
    m_prompts.answer = 7;
    EXPECT_EQ(Adjust(5000), fw::AdjustResult::Failed);
    // The prompts are not cleared between the two runs. The cancelled run left no message, so this
    // one belongs to the wrong answer.
    ASSERT_EQ(m_prompts.messages.size(), 1u);
    EXPECT_FALSE(m_prompts.messages[0].empty());
    EXPECT_EQ(Held(), std::make_pair(100000, kCarried));
}

TEST_F(CofferAdjust, RefusedSaveShowsTheServersText)
{
    Start(std::nullopt);
    // More than is carried: the server refuses and the user reads why.
    EXPECT_EQ(fw::AdjustSilverTo(m_client, m_prompts, kCarried + 10, 0, ""),
              fw::AdjustResult::Failed);
    ASSERT_EQ(m_prompts.messages.size(), 1u);
    EXPECT_EQ(m_prompts.messages[0].find("设定成功"), std::string::npos);
    EXPECT_EQ(Held(), std::make_pair(100000, kCarried));
}

} // namespace
