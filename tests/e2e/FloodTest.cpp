// Floods of well-formed notifications at the table, handed to the main window as the connection's
// communication thread hands them on, as fast as one thread can make them: chat lines of another
// player and of the server. The client keeps a bounded memory, plays its deal on, and ends soon
// after the hall closes its channel.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "controls/ChatRichEdit.h"
#include "framework/GameApp.h"
#include "framework/GameConnection.h"
#include "framework/GameFrameWnd.h"
#include "framework/GameRequests.h"
#include "net/OxtSocket.h"
#include "platform/core/ByteIo.h"
#include "platform/core/Payload.h"
#include "platform/core/QueueCore.h"
#include "tests/FloodMeasure.h"
#include "tests/HangGuard.h"
#include "tests/e2e/Autopilot.h"
#include "tests/e2e/E2eApp.h"
#include "tests/framework/GameRun.h"
#include "tests/platform/gui/GuiTestApp.h"

namespace
{

using Clock = std::chrono::steady_clock;

constexpr int kServerText = 211200;
using flood_test::kMegabyte;
using flood_test::ResidentBytes;

// One notification as the receive path delivers it; false when the window's queue is full (the
// records are freed then).
bool PostNotify(plat::WindowHandle frame, std::uint32_t connectionId, std::uint32_t number,
                const std::vector<std::uint8_t>& body)
{
    auto* info = plat::NewPayload<OxtDeliveryInfo>();
    info->connectionId = connectionId;
    auto* message = plat::NewPayload<OxtMessage>();
    message->head.SetNumber(number);
    message->bodyLength = static_cast<std::int32_t>(body.size());
    message->body = std::make_unique<std::uint8_t[]>(body.size());
    std::memcpy(message->body.get(), body.data(), body.size());
    return plat::PostOwned(frame, WM_OXT_NOTIFY, plat::ToWParam(info), plat::ToLParam(message),
                           OxtFreeNotify);
}

// A player's chat line (the sender's user id at 0, text at 48) and a server line of kind 2 (text
// at 36).
std::vector<std::uint8_t> ChatBody(std::int32_t user, const std::string& text)
{
    std::vector<std::uint8_t> body(48 + 1024, 0);
    plat::PutU32LE(body.data(), static_cast<std::uint32_t>(user));
    std::memcpy(body.data() + 48, text.data(), std::min<std::size_t>(text.size(), 1023));
    return body;
}

std::vector<std::uint8_t> ServerTextBody(const std::string& text)
{
    std::vector<std::uint8_t> body(36 + 1024, 0);
    body[8] = 2;
    std::memcpy(body.data() + 36, text.data(), std::min<std::size_t>(text.size(), 1023));
    return body;
}

// Floods the main window from a thread of its own until told to stop.
class Flooder
{
public:
    void Start(plat::WindowHandle frame, std::uint32_t connectionId, std::int32_t sender)
    {
        m_thread = std::thread([this, frame, connectionId, sender] {
            const std::string text(200, 'x');
            for (std::uint64_t i = 0; !m_stop; ++i) {
                const std::string line = text + " " + std::to_string(i) + "\r\n";
                const bool chat = i % 2 == 0;
                const bool posted =
                    chat ? PostNotify(frame, connectionId, fw::GM_CHAT, ChatBody(sender, line))
                         : PostNotify(frame, connectionId, kServerText, ServerTextBody(line));
                ++(posted ? m_posted : m_refused);
            }
        });
    }
    ~Flooder() { Stop(); }
    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    std::uint64_t Posted() const { return m_posted; }
    std::uint64_t Refused() const { return m_refused; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<std::uint64_t> m_posted{0}, m_refused{0};
    std::thread m_thread;
};

// Looks at the client every few milliseconds from its own user-interface thread: starts the flood
// once the table is up, notes the resident memory and the longest time between two looks, and
// posts itself a probe through the window's queue while the flood waits there. A probe waits
// behind what arrived before it only: the flood notifications taken in the meantime are bounded by
// the window's queue, not by the length of the flood.
class Watcher : public plat::Wnd
{
public:
    static constexpr UINT kProbe = WM_USER + 77;

    explicit Watcher(Flooder& flood)
        : m_flood(flood)
    {
        SetTimer(1, 20);
    }
    std::function<void(Clock::duration flooding)> onLook;
    std::size_t base = 0, peak = 0;
    Clock::duration longestGap{};
    bool flooding = false;
    int probesAnswered = 0;
    std::uint64_t mostPostedWhileAProbeWaited = 0; // flood posts taken by the queue meanwhile

    static QString ChatText()
    {
        CGameApp* app = CGameApp::Get();
        CGameFrameWnd* frame = app ? app->GetMainFrame() : nullptr;
        const auto* chat = frame ? frame->findChild<CChatRichEdit*>() : nullptr;
        return chat ? chat->toPlainText() : QString();
    }

    bool HandleMessage(plat::WindowHandle self, UINT message, WPARAM wParam, LPARAM lParam,
                       LRESULT& result) override
    {
        if (message != kProbe)
            return plat::Wnd::HandleMessage(self, message, wParam, lParam, result);
        result = 0;
        mostPostedWhileAProbeWaited =
            std::max<std::uint64_t>(mostPostedWhileAProbeWaited, m_flood.Posted() - wParam);
        ++probesAnswered;
        m_probeWaits = false;
        return true;
    }

protected:
    void OnTimer(UINT_PTR) override
    {
        const auto now = Clock::now();
        if (!flooding) {
            if (!AtTheTable())
                return;
            base = peak = ResidentBytes();
            CGameApp* app = CGameApp::Get();
            m_flood.Start(app->MainFrameWindow(), app->GetConnection()->GetConnectionId(),
                          app->Room().GetUserId());
            flooding = true;
            m_started = m_last = now;
            return;
        }
        longestGap = std::max(longestGap, now - m_last);
        m_last = now;
        peak = std::max(peak, ResidentBytes());
        if (!m_probeWaits && m_flood.Refused() > 0) // the flood has filled the window's queue
            m_probeWaits = PostMessage(Handle(), kProbe, m_flood.Posted(), 0);
        if (onLook)
            onLook(now - m_started);
    }

private:
    static bool AtTheTable() { return ChatText().contains(QStringLiteral("欢迎来到")); }

    Flooder& m_flood;
    Clock::time_point m_started, m_last;
    bool m_probeWaits = false;
};

class ClientFlood : public testing::Test
{
protected:
    void SetUp() override
    {
        plat_test::GuiApp();
        srv::GameTableOptions table;
        table.computerDelayMs = 20;
        m_run = std::make_unique<GameRun>(srv::ServerOptions{}, table, standin::HallOptions{});
        std::filesystem::create_directories(m_run->Dir().File("program/skins"));
        std::filesystem::create_directory_symlink(RUVO_DEFAULT_SKIN_DIR,
                                                  m_run->Dir().File("program/skins/skin1"));
    }

    std::unique_ptr<GameRun> m_run;
};

void Report(const Watcher& w, const Flooder& f)
{
    std::printf("flood: %llu notifications taken, %llu refused; resident %zu MB at the table, "
                "%zu MB at most; longest look gap %lld ms; %d probes answered, at most %llu "
                "notifications queued while one waited\n",
                static_cast<unsigned long long>(f.Posted()),
                static_cast<unsigned long long>(f.Refused()), w.base / kMegabyte,
                w.peak / kMegabyte,
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(w.longestGap).count()),
                w.probesAnswered, static_cast<unsigned long long>(w.mostPostedWhileAProbeWaited));
}

} // namespace

// While the table plays a deal (card flights hold the user-interface thread meanwhile), the flood
// comes; the window keeps answering, its memory stays within 50 MB of its figure at the table, and
// the hall's close ends the client while the flood goes on.
TEST_F(ClientFlood, TheClientAnswersKeepsItsMemoryAndEndsWithTheHall)
{
    test_guard::HangGuard guard(std::chrono::seconds(60));
    Flooder flood;
    e2e::Seen seen;
    Clock::time_point closed{};
    QString chat;
    int code = -1;
    {
        e2e::E2eApp app;
        app.SetCommandLine(m_run->CommandLine());
        e2e::Autopilot pilot(e2e::Autopilot::Mode::kAutoPlay, 1, seen);
        Watcher look(flood);
        look.onLook = [&](Clock::duration flooding) {
            // A few probes through the flood, or long enough that one that never comes back fails.
            const bool probed = flooding > std::chrono::seconds(3) && look.probesAnswered >= 3;
            if ((probed || flooding > std::chrono::seconds(20)) && closed == Clock::time_point{}) {
                chat = Watcher::ChatText();
                closed = Clock::now();
                m_run->Hall().Command("close");
            }
        };
        code = app.Main();
        const auto took = Clock::now() - closed;
        flood.Stop();
        Report(look, flood);
        std::printf("flood: the client ended %lld ms after the hall closed\n",
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
        ASSERT_NE(closed, Clock::time_point{}) << "the client ended before the hall closed";
        EXPECT_TRUE(chat.contains(QStringLiteral("说：xxxx"))) << "the player's lines were shown";
        EXPECT_TRUE(chat.contains(QStringLiteral("\nxxxx"))) << "and the server's";
        EXPECT_LT(look.peak - look.base, 50 * kMegabyte);
        EXPECT_GT(flood.Refused(), 0u) << "the flood passed the bound of the window's queue";
        // A probe waits behind one full lane of the flood at most, so the posts the queue takes
        // meanwhile only refill that lane; an unbounded queue keeps it behind the whole flood.
        EXPECT_GE(look.probesAnswered, 3) << "the window answered while flooded";
        EXPECT_LE(look.mostPostedWhileAProbeWaited, 2 * plat::core::kMaxPostedPerLane);
        // Only the frame's own look for the hall (once a second) ends the client here; the
        // guard ends a client that missed it.
    }
    m_run->WaitHallDone();
    EXPECT_EQ(code, 0);
}
