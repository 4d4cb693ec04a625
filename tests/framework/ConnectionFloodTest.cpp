// A game server that floods the client through the real connection and the communication
// thread, to a main window that cannot keep up.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include <gtest/gtest.h>

#include "framework/GameCommThread.h"
#include "net/OxtSocket.h"
#include "platform/core/Hold.h"
#include "platform/core/MessageQueue.h"
#include "tests/FloodMeasure.h"
#include "tests/HangGuard.h"
#include "tests/net/OxtTestPeer.h"
#include "tests/platform/core/MessageTestUtil.h"

namespace
{

using flood_test::kMegabyte;
using flood_test::ResidentBytes;

// A main window that falls behind by design: it takes one notification for each ticket the test
// gives it, and waits for the next ticket meanwhile, so the flood is ahead however the machine
// shares its time. Open, it takes everything. It frees and counts what it gets.
class SlowFrame : public plat::Receiver
{
public:
    static constexpr UINT kAfter = 211201; // sent once the window keeps up again

    std::atomic<int> taken{0}, takenAfter{0};
    bool HandleMessage(plat::WindowHandle, UINT message, WPARAM wParam, LPARAM lParam,
                       LRESULT& result) override
    {
        result = 0;
        if (message != WM_OXT_NOTIFY)
            return false;
        const bool after = reinterpret_cast<const OxtMessage*>(lParam)->head.Number() == kAfter;
        OxtFreeNotify(wParam, lParam);
        std::unique_lock lock(m_mutex);
        m_change.wait(lock, [this] { return m_open || m_tickets > 0; });
        if (!m_open)
            --m_tickets;
        ++(after ? takenAfter : taken);
        m_change.notify_all();
        return true;
    }
    void Give()
    {
        std::lock_guard lock(m_mutex);
        ++m_tickets;
        m_change.notify_all();
    }
    void Open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_change.notify_all();
    }
    // Waits until the window has taken `count` messages sent after the flood, or for `limit`;
    // false on time-out.
    bool WaitAfter(int count, std::chrono::milliseconds limit = std::chrono::hours(1))
    {
        std::unique_lock lock(m_mutex);
        return m_change.wait_for(lock, limit, [&] { return takenAfter >= count; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_change;
    int m_tickets = 0;
    bool m_open = false;
};

// The server sends notifications as fast as its socket takes them, far more than the window takes:
// what waits for the window stays bounded however far behind it falls, and once the window keeps
// up again every message reaches it.
TEST(ConnectionFlood, WhatWaitsForASlowMainWindowStaysBounded)
{
    test_guard::HangGuard guard(std::chrono::seconds(30));
    msgtest::LoopThread ui;
    SlowFrame frame;
    plat::WindowHandle frameHandle = 0;
    ui.Call([&] { frameHandle = plat::CreateWindowHandle(&frame); });
    CGameCommThread comm(0);
    ASSERT_TRUE(comm.Start());
    PostThreadMessage(comm.ThreadId(), WM_COMM_SETTARGET, frameHandle, 0);

    oxttest::Listener listener;
    auto client = oxttest::GameSocket();
    ASSERT_TRUE(client->Connect("127.0.0.1", listener.Port(), 5, 0, comm.ThreadId(), OXT_MODE_HELLO,
                                {}, 0));
    const int fd = listener.Accept();
    ASSERT_GE(fd, 0);
    plat::EnsureMessageQueue();
    auto server = oxttest::GameSocket();
    ASSERT_TRUE(server->Attach(fd, 0, 0, OXT_MODE_ACCEPT, {}, 0, nullptr, 0));

    const std::size_t base = ResidentBytes();
    std::size_t peak = base;
    const std::vector<std::uint8_t> body(1072, 0x41); // a chat line's size
    OxtDeliveryInfo noReply;
    // Far more than every queue on the way may hold (a lane of the communication thread's, one of
    // the window's), about 110 MB in all.
    constexpr int kFlood = 100000;
    int sent = 0;
    while (sent < kFlood &&
           server->Request(noReply, oxttest::MakeMessage(211200, body), nullptr, nullptr, 0)) {
        if (++sent % 100 == 0)
            frame.Give();
        if (sent % 1000 == 0)
            peak = std::max(peak, ResidentBytes());
    }
    ASSERT_EQ(sent, kFlood);
    const int takenInFlood = frame.taken;
    frame.Open();

    // The backlog drains, and a message sent after it arrives: one is sent per short wait until
    // one does, so what is sent meanwhile cannot fill a lane.
    for (int probes = 1;; ++probes) {
        ASSERT_TRUE(server->Request(noReply, oxttest::MakeMessage(SlowFrame::kAfter, body), nullptr,
                                    nullptr, 0));
        if (frame.WaitAfter(1, std::chrono::milliseconds(20)))
            break;
        ASSERT_LT(probes, 500) << "the window takes nothing after the flood";
    }
    const int seen = frame.takenAfter;
    constexpr int kAfterFlood = 200;
    for (int i = 0; i < kAfterFlood; ++i)
        ASSERT_TRUE(server->Request(noReply, oxttest::MakeMessage(SlowFrame::kAfter, body), nullptr,
                                    nullptr, 0));
    frame.WaitAfter(seen + kAfterFlood);
    const int taken = frame.taken;
    std::printf("server flood: %d sent, %d taken by the frame during it, %d in all; resident %zu "
                "MB, at most %zu MB\n",
                sent, takenInFlood, taken, base / kMegabyte, peak / kMegabyte);
    EXPECT_LT(taken, sent) << "what the window could not take was dropped";
    EXPECT_LT(peak - base, 50 * kMegabyte);

    server->Close();
    client->Close();
    comm.Stop();
    ui.Call([&] { plat::DestroyWindowHandle(frameHandle); });
}

} // namespace
