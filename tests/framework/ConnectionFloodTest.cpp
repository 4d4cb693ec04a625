// A game server that floods the client through the real connection and the communication
// thread, to a main window that cannot keep up.
#include <atomic>
#include <chrono>
#include <cstdio>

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

// A main window that is often held (card flights): it frees and counts what it gets.
class SlowFrame : public plat::Receiver
{
public:
    std::atomic<int> taken{0};
    bool HandleMessage(plat::WindowHandle, UINT message, WPARAM wParam, LPARAM lParam,
                       LRESULT& result) override
    {
        result = 0;
        if (message != WM_OXT_NOTIFY)
            return false;
        OxtFreeNotify(wParam, lParam);
        if (++taken % 100 == 0)
            plat::PauseWithHold(20);
        return true;
    }
};

// The server sends notifications as fast as its socket takes them: what waits for the window
// stays bounded however far behind it falls.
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
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    int sent = 0;
    while (std::chrono::steady_clock::now() < end &&
           server->Request(noReply, oxttest::MakeMessage(211200, body), nullptr, nullptr, 0)) {
        if (++sent % 1000 == 0)
            peak = std::max(peak, ResidentBytes());
    }
    const int taken = frame.taken;
    std::printf("server flood: %d sent, %d taken by the frame; resident %zu MB, at most %zu MB\n",
                sent, taken, base / kMegabyte, peak / kMegabyte);
    EXPECT_GT(sent, 10 * taken) << "the window kept up: no flood";
    EXPECT_GT(taken, 0);
    EXPECT_LT(peak - base, 50 * kMegabyte);

    server->Close();
    client->Close();
    comm.Stop();
    ui.Call([&] { plat::DestroyWindowHandle(frameHandle); });
}

} // namespace
