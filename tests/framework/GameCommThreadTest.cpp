#include "framework/GameCommThread.h"

#include <gtest/gtest.h>

#include "net/OxtSocket.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/Payload.h"
#include "tests/platform/core/MessageTestUtil.h"

namespace
{

// A delivery as the connection's worker posts it: both blocks the receiver's.
void PostNotify(DWORD thread, std::uint32_t id, std::uint32_t connectionId)
{
    auto* info = plat::NewPayload<OxtDeliveryInfo>();
    info->connectionId = connectionId;
    auto* message = plat::NewPayload<OxtMessage>();
    message->head.SetNumber(id);
    message->bodyLength = 4;
    message->body = std::make_unique<std::uint8_t[]>(4);
    plat::PostThreadOwned(thread, WM_OXT_NOTIFY, plat::ToWParam(info), plat::ToLParam(message),
                          OxtFreeNotify);
}

struct Windows {
    msgtest::LoopThread thread;
    msgtest::Recorder frame;
    msgtest::Recorder wait;
    plat::WindowHandle frameHandle = 0;
    plat::WindowHandle waitHandle = 0;

    Windows()
    {
        // Whatever the windows get is theirs: they free it as the real ones do.
        frame.hook = [](const msgtest::Seen& s, LRESULT&) {
            if (s.message == WM_OXT_NOTIFY)
                OxtFreeNotify(s.wParam, s.lParam);
            return true;
        };
        wait.hook = [](const msgtest::Seen& s, LRESULT&) {
            if (s.message == WM_COMM_STATUS)
                plat::FreeTextPayload(plat::FromParam<char>(s.wParam));
            return true;
        };
        thread.Call([&] {
            frameHandle = plat::CreateWindowHandle(&frame);
            waitHandle = plat::CreateWindowHandle(&wait);
        });
    }
    ~Windows()
    {
        thread.Call([&] {
            plat::DestroyWindowHandle(frameHandle);
            plat::DestroyWindowHandle(waitHandle);
        });
    }
};

TEST(CGameCommThread, RelaysNotificationsOnlyOnceTheFrameIsKnown)
{
    Windows w;
    CGameCommThread comm(w.waitHandle);
    ASSERT_TRUE(comm.Start());
    // Before the target: freed on the thread (the leak checker sees any that is not).
    PostNotify(comm.ThreadId(), 211000, 1);
    PostThreadMessage(comm.ThreadId(), WM_COMM_SETTARGET, w.frameHandle, 0);
    PostNotify(comm.ThreadId(), 211010, 1);
    ASSERT_TRUE(w.frame.WaitForCount(1));
    const msgtest::Seen seen = w.frame.All().front();
    EXPECT_EQ(seen.message, WM_OXT_NOTIFY);
    EXPECT_EQ(w.frame.Count(), 1u);
    comm.Stop();
}

TEST(CGameCommThread, PassesStatusTextsToTheWaitWindowAndFreesThoseOfAGoneFrame)
{
    Windows w;
    CGameCommThread comm(w.waitHandle);
    ASSERT_TRUE(comm.Start());
    plat::PostThreadOwned(comm.ThreadId(), WM_COMM_STATUS,
                          plat::ToWParam(plat::NewTextPayload("正在连接")), 5,
                          plat::FreeWParamText);
    PostThreadMessage(comm.ThreadId(), WM_COMM_STATUS, 0, 0);
    ASSERT_TRUE(w.wait.WaitForCount(2));
    const auto seen = w.wait.All();
    EXPECT_EQ(seen[0].lParam, 5);
    EXPECT_NE(seen[0].wParam, 0u);
    EXPECT_EQ(seen[1].wParam, 0u);

    // A target that has gone: the relay frees what it cannot hand on.
    PostThreadMessage(comm.ThreadId(), WM_COMM_SETTARGET, 0x7FFFFF00, 0);
    PostNotify(comm.ThreadId(), 211000, 1);
    comm.Stop();
    EXPECT_FALSE(comm.IsRunning());
    comm.Stop(); // a second stop does nothing
}

} // namespace
