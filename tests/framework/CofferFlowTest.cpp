#include "framework/CofferFlow.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/GameConnection.h"
#include "net/OxtLog.h"
#include "platform/core/ByteIo.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/Paths.h"
#include "platform/core/Random.h"
#include "platform/gui/MessageBox.h"
#include "standins/server/StandinServer.h"
#include "tests/framework/TestGameHost.h"
#include "tests/platform/core/TempDir.h"

namespace
{

constexpr int kPassword = 24681357;

// Records what the box would show; the challenge box answers as the test says.
class RecordingUi : public fw::CofferUi
{
public:
    void ShowStatus(const std::string& text, bool show) override
    {
        if (show)
            statuses.push_back(text);
    }
    // Only a box whose type has the MB_OKCANCEL bit gets confirm back. Plain notices are answered
    // with OK, so setting confirm to IDCANCEL affects just the questions.
    int Box(const std::string& text, UINT type) override
    {
        boxes.push_back(text);
        return (type & MB_OKCANCEL) != 0 ? confirm : IDOK;
    }
    std::optional<int> AskAnswer(int challenge) override
    {
        challenges.push_back(challenge);
        // With no answer function set, the challenge counts as cancelled; it is recorded either
        // way.
        return answer ? answer(challenge) : std::nullopt;
    }
    // Does not wait, which keeps the tests fast.
    void Pause(DWORD) override {}

    int confirm = IDOK;
    std::function<std::optional<int>(int)> answer;
    std::vector<std::string> statuses;
    std::vector<std::string> boxes;
    std::vector<int> challenges;
};

// The stand-in server on loopback and one entered connection of user 5001.
class CofferFlowTest : public ::testing::Test
{
protected:
    void Start(srv::ServerOptions options)
    {
        // This thread is named below as the one to notify, so it needs a message queue before
        // anything can be posted to it.
        plat::EnsureMessageQueue();
        for (std::size_t i = 0; i < m_key.size(); ++i)
            m_key[i] = static_cast<std::uint8_t>(0x31 * i + 7);
        m_server = std::make_unique<srv::StandinServer>(std::move(options), m_key);
        ASSERT_TRUE(m_server->Start(0));
        ASSERT_TRUE(m_connection.Init(m_key));
        m_connection.SetApp(&m_host);
        m_connection.SetNotifyThread(GetCurrentThreadId());
        int why = 0;
        ASSERT_TRUE(m_connection.Connect("", "127.0.0.1", m_server->Port(), why));
        std::string text;
        ASSERT_TRUE(m_connection.EnterGame(text)) << text;
    }
    void TearDown() override
    {
        // The client leaves first, while the server is still there.
        m_connection.Close();
        if (m_server)
            m_server->Stop();
    }
    int Balance()
    {
        std::array<std::uint8_t, 32> out{};
        std::string text;
        EXPECT_TRUE(m_connection.QueryCoffer(text, out)) << text;
        // The coffer's amount is a little-endian number at byte 4 of the reply.
        return static_cast<int>(plat::GetU32LE(out.data() + 4));
    }
    fw::CofferStep Take(int amount)
    {
        return fw::RunCofferTake(m_connection, m_ui, "牌桌", amount, TestGameHost::kUser);
    }

    plat::Key128 m_key{};
    TestGameHost m_host;
    CGameConnection m_connection;
    std::unique_ptr<srv::StandinServer> m_server;
    RecordingUi m_ui;
};

TEST_F(CofferFlowTest, TakeWithoutProtectionSendsAnswerZeroAndShowsNoChallenge)
{
    Start({});
    // Read from the server, since this test sets no starting amount; the checks then compare only
    // differences.
    const int before = Balance();
    EXPECT_EQ(Take(700), fw::CofferStep::EndOk);
    EXPECT_TRUE(m_ui.challenges.empty());
    // The query runs and shows its status even when no password is set; only the challenge box is
    // left out.
    EXPECT_EQ(m_ui.statuses, (std::vector<std::string>{"正在查询保护密码，请稍等......",
                                                       "正在取银子，请您稍等......"}));
    EXPECT_EQ(m_ui.boxes, std::vector<std::string>{"银子已经成功划入 牌桌"});
    EXPECT_EQ(Balance(), before - 700);
}

TEST_F(CofferFlowTest, TakeWithTheChallengeAnswered)
{
    srv::ServerOptions options;
    options.protectPassword = kPassword;
    Start(options);
    const int before = Balance();
    // The server's own function computes the answer, so it fits whatever challenge was drawn.
    m_ui.answer = [](int challenge) { return srv::ProtectAnswer(challenge, kPassword); };
    EXPECT_EQ(Take(300), fw::CofferStep::EndOk);
    ASSERT_EQ(m_ui.challenges.size(), 1u);
    EXPECT_EQ(Balance(), before - 300);

    // A wrong answer ends the box with Cancel and the server's text.
    m_ui.boxes.clear();
    // Flipping the lowest bit makes a value exactly one off the right answer, so it is wrong for
    // every challenge.
    m_ui.answer = [](int challenge) { return srv::ProtectAnswer(challenge, kPassword) ^ 1; };
    EXPECT_EQ(Take(300), fw::CofferStep::EndCancel);
    EXPECT_EQ(m_ui.boxes, std::vector<std::string>{"保护密码计算结果错误。"});
    // Only the first take counts; the refused one moved nothing.
    EXPECT_EQ(Balance(), before - 300);
}

TEST_F(CofferFlowTest, CancelledChallengeStaysAndTakesNothing)
{
    srv::ServerOptions options;
    options.protectPassword = kPassword;
    Start(options);
    const int before = Balance();
    // No answer function is set, so the challenge is cancelled. The result is Stay, unlike the
    // EndCancel that follows a wrong answer.
    EXPECT_EQ(Take(300), fw::CofferStep::Stay);
    EXPECT_EQ(m_ui.challenges.size(), 1u);
    EXPECT_EQ(m_ui.statuses, std::vector<std::string>{"正在查询保护密码，请稍等......"});
    EXPECT_TRUE(m_ui.boxes.empty());
    EXPECT_EQ(Balance(), before);
}

TEST_F(CofferFlowTest, NoAmountIsRefusedBeforeAnyRequest)
{
    Start({});
    // Zero and negative amounts are refused alike, with a box but no status, so the flow has not
    // reached its requests.
    EXPECT_EQ(Take(0), fw::CofferStep::Refused);
    EXPECT_EQ(fw::RunCofferSave(m_connection, m_ui, "牌桌", -5), fw::CofferStep::Refused);
    EXPECT_EQ(m_ui.boxes, (std::vector<std::string>{"请输入银子数额。", "请输入银子数额。"}));
    EXPECT_TRUE(m_ui.statuses.empty());
}

TEST_F(CofferFlowTest, SaveAsksFirstAndStaysOnFailure)
{
    Start({});
    const int before = Balance();
    m_ui.confirm = IDCANCEL;
    EXPECT_EQ(fw::RunCofferSave(m_connection, m_ui, "牌桌", 100), fw::CofferStep::Stay);
    // The question is the only box, and no status follows it, because cancelling ends the flow
    // before the transfer.
    EXPECT_EQ(m_ui.boxes, std::vector<std::string>{"确定要从【牌桌】划出【100两】银子到保险箱?"});
    EXPECT_TRUE(m_ui.statuses.empty());

    m_ui.confirm = IDOK;
    m_ui.boxes.clear();
    EXPECT_EQ(fw::RunCofferSave(m_connection, m_ui, "牌桌", 100), fw::CofferStep::EndOk);
    // The last box is the result; the question came before it.
    EXPECT_EQ(m_ui.boxes.back(), "银子已经存入保险箱！");
    EXPECT_EQ(Balance(), before + 100);

    m_ui.boxes.clear();
    // Far more than the user carries. A failed save returns Stay, so the user can correct the
    // amount.
    EXPECT_EQ(fw::RunCofferSave(m_connection, m_ui, "牌桌", 1'000'000'000), fw::CofferStep::Stay);
    EXPECT_EQ(m_ui.boxes.back(), "您的划帐数额超过现在拥有的金额。");
}

TEST_F(CofferFlowTest, RefusedTransferShowsWhy)
{
    Start({});
    // Turned off after entering, so the connection itself works and only the host's flag causes
    // the refusal.
    m_host.coffer = false;
    EXPECT_EQ(fw::RunCofferSave(m_connection, m_ui, "牌桌", 100), fw::CofferStep::Stay);
    EXPECT_EQ(m_ui.boxes.back(), "该功能暂不支持。");
    // The same refusal ends a take with EndCancel, where the save above stays open.
    EXPECT_EQ(Take(100), fw::CofferStep::EndCancel);
    EXPECT_EQ(m_ui.boxes.back(), "该功能暂不支持。");
}

// A protection query that hands out a challenge of nine digits.
class NineDigitChallenge : public CGameConnection
{
public:
    BOOL QueryProtection(std::string& text, std::span<std::uint8_t, 24> out, int& code) override
    {
        text.clear();
        code = 10;
        // 100,000,000 is one more than the largest value of eight digits.
        plat::PutU32LE(out.data() + 4, 100'000'000);
        return TRUE;
    }
    BOOL TakeSilver(std::string&, int, int) override
    {
        // Counted so the test can prove that no take was requested.
        ++takes;
        return TRUE;
    }
    int takes = 0;
};

TEST(CofferFlow, AChallengeBeyondEightDigitsFailsTheQuery)
{
    NineDigitChallenge connection;
    RecordingUi ui;
    // An answer is at hand, so a stop can only come from checking the challenge and not from a
    // cancelled box.
    ui.answer = [](int) { return 1; };
    // The connection is neither initialised nor connected: the two overridden calls are enough for
    // this path.
    EXPECT_EQ(fw::RunCofferTake(connection, ui, "牌桌", 100, TestGameHost::kUser),
              fw::CofferStep::Stay);
    EXPECT_TRUE(ui.challenges.empty());
    EXPECT_EQ(ui.boxes, std::vector<std::string>{"操作失败！"});
    EXPECT_EQ(connection.takes, 0);
}

// Every log file of the folder.
std::string LoggedText(const TempDir& dir)
{
    std::string all;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        if (entry.path().extension() != ".log")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        all += text.str();
    }
    return all;
}

TEST_F(CofferFlowTest, TheAnswerAndTheProxyCredentialsNeverReachTheLog)
{
    TempDir dir;
    // The program folder is a setting of the whole process, so it is kept here and put back once
    // the log is closed.
    const std::string programDir = plat::ProgramDir();
    // Set before the log is opened, so that the log files land in the temporary folder.
    plat::SetProgramDir(dir.Path());
    OxtLogInit("Game", 0);
    srv::ServerOptions options;
    options.protectPassword = kPassword;
    Start(options);
    std::string answer;
    m_ui.answer = [&](int challenge) {
        const int value = srv::ProtectAnswer(challenge, kPassword);
        // Kept as decimal text, the form in which it would turn up in a log line.
        answer = std::to_string(value);
        return value;
    };
    // Success also proves that the challenge was answered. An unfilled answer would be an empty
    // string, which find reports as present in any text.
    EXPECT_EQ(Take(300), fw::CofferStep::EndOk);

    // A proxy that cannot be reached is logged by its host, never with its user or password.
    dir.Write("DedeVere.ini",
              "[PROXY]\nNeed=1\nSock=3\nHost=127.0.0.1\nPort=1\nUser=proxyuser77\npwd=Pw-s3cret\n");
    CGameConnection proxied;
    proxied.ReadProxySettings(dir.File("DedeVere.ini"));
    ASSERT_TRUE(proxied.Init(m_key));
    proxied.SetNotifyThread(GetCurrentThreadId());
    int why = 0;
    EXPECT_FALSE(proxied.Connect("", "127.0.0.1", m_server->Port(), why));
    // Closed before reading, so the files hold everything that was logged.
    OxtLogClose();
    plat::SetProgramDir(programDir);

    const std::string logged = LoggedText(dir);
    // Without this, an empty or missing log would pass the searches below.
    EXPECT_NE(logged.find("proxy 127.0.0.1"), std::string::npos) << "the log was written";
    for (const std::string& secret :
         {answer, std::string("proxyuser77"), std::string("Pw-s3cret")}) {
        SCOPED_TRACE(secret);
        EXPECT_EQ(logged.find(secret), std::string::npos);
    }
}

} // namespace
