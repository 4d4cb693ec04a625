/*
 * Checks that records from the hall are passed on to their window while a signature request still
 * gets its answer. The hall serves one end of a channel on its own thread, the link reads the
 * other, and the window lives on a third thread's message loop. Blocking that third thread shows
 * that a waiting record does not hold up the reply behind it.
 */
#include "framework/HallDelivery.h"

#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "platform/core/MessageQueue.h"
#include "standins/hall/StandinHall.h"
#include "tests/platform/core/MessageTestUtil.h"
#include "tests/standins/hall/LogLines.h"

namespace
{

const plat::Key128 kKey = {1, 1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144, 233, 0, 1, 2};

// A frame window on a message-loop thread that keeps every WM_COPYDATA it is sent.
class CopyDataWindow : public plat::Receiver
{
public:
    struct Got {
        WPARAM sender;
        ULONG_PTR kind;
        std::vector<std::uint8_t> data;
    };

    bool HandleMessage(plat::WindowHandle, UINT message, WPARAM wParam, LPARAM lParam,
                       LRESULT& result) override
    {
        if (message != WM_COPYDATA)
            return false;
        const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        const auto* bytes = static_cast<const std::uint8_t*>(cds->lpData);
        std::lock_guard lock(m_mutex);
        // Copies the bytes, since WM_COPYDATA data is valid only while the message is being
        // handled.
        m_got.push_back({wParam, cds->dwData, {bytes, bytes + cds->cbData}});
        m_changed.notify_all();
        result = 0;
        return true;
    }

    // Searches all messages kept so far, so a record that came before the call is found too. Gives
    // nothing after 20 seconds.
    std::optional<Got> WaitFor(ULONG_PTR kind)
    {
        std::unique_lock lock(m_mutex);
        std::optional<Got> found;
        m_changed.wait_for(lock, std::chrono::seconds(20), [&] {
            for (const Got& g : m_got) {
                if (g.kind == kind)
                    found = g;
            }
            return found.has_value();
        });
        return found;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Got> m_got;
};

TEST(HallDelivery, RecordsReachTheirWindowWhileSignRepliesGoAhead)
{
    standin::HallOptions options;
    LogLines log;
    int peerFd = -1;
    auto hallEnd = plat::HallChannel::CreatePair(peerFd);
    standin::CStandinHall hall(options, kKey, [&](const std::string& l) { log.Add(l); });
    std::thread server([&] { hall.Serve(*hallEnd); });

    msgtest::LoopThread frameThread;
    CopyDataWindow frame;
    plat::WindowHandle frameHandle = 0;
    frameThread.Call([&] { frameHandle = plat::CreateWindowHandle(&frame); });
    {
        // Declared before the link, so it is destroyed after it and its handler outlives the
        // link's use of it.
        fw::CHallDelivery delivery;
        fw::CHallLink link(std::make_unique<plat::HallChannel>(peerFd), kKey);
        link.StartReader(delivery.Handler());

        ASSERT_TRUE(link.NotifyHallWindow(frameHandle, 0));
        const auto room = frame.WaitFor(plat::COPYDATA_ROOMDATA);
        ASSERT_TRUE(room);
        EXPECT_EQ(room->sender, options.hallWindow);
        EXPECT_GE(room->data.size(), 444u + 176u + 4 * 320u + 360u);

        // The frame's thread is busy; a record for it waits, the sign reply does not.
        std::promise<void> release;
        std::thread busy([&] { frameThread.Call([&] { release.get_future().wait(); }); });
        hall.Command("info 4242");
        // Once this line is logged the hall has handled the record's command, so the sign request
        // comes after it.
        EXPECT_NE(log.WaitFor("did info 4242"), "");
        EXPECT_EQ(link.RequestSign(0x52, options.user, 60000).size(), 32u);
        release.set_value();
        busy.join();
        EXPECT_TRUE(frame.WaitFor(plat::COPYDATA_PLAYERINFO));
        // A window has to be destroyed on the thread that created it.
        frameThread.Call([&] { plat::DestroyWindowHandle(frameHandle); });
    }
    hall.Command("close");
    server.join();
}

} // namespace
