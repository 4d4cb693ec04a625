/*
 * Checks the per-thread message queue, the window handles bound to it and the dispatch of messages
 * to handlers. A post is queued for the thread that owns the handle and runs when that thread
 * pumps, while a send waits for the handler's result. Most tests use a Recorder as the window and
 * pump on the test thread, or use a LoopThread where a second thread must own the window. Payload
 * tests count live objects to show that each is freed once, by the queue or by the handler that
 * took it.
 */
#include "platform/core/MessageQueue.h"

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <poll.h>

#include "platform/core/MessageMap.h"
#include "tests/platform/core/MessageTestUtil.h"

namespace
{

using msgtest::LoopThread;
using msgtest::Recorder;
using msgtest::Tracked;

constexpr UINT kPing = WM_USER + 1;
constexpr UINT kOther = WM_USER + 2;

// The release function given along with an owned post. The queue calls it with the message's
// parameters when no handler took the payload.
void FreeTracked(WPARAM w, LPARAM)
{
    plat::FreePayload(plat::FromParam<Tracked>(w));
}

TEST(MessageQueue, KeepsFifoOrderAcrossThreads)
{
    LoopThread loop;
    Recorder window;
    plat::WindowHandle hwnd = 0;
    // A handle belongs to the thread that creates it, so it is made on the loop thread to have the
    // messages run there.
    loop.Call([&] { hwnd = plat::CreateWindowHandle(&window); });

    // Two producers, each with its own numbers; each one's order must survive.
    constexpr int kEach = 500;
    // The number ranges cannot meet: one producer uses 0 to 499, the other 100000 to 100499. The
    // value alone therefore tells who posted it.
    auto produce = [&](WPARAM base) {
        for (int i = 0; i < kEach; ++i)
            ASSERT_TRUE(PostMessage(hwnd, kPing, base + i, 0));
    };
    std::thread a(produce, 0), b(produce, 100000);
    a.join();
    b.join();
    // The joins only show that everything was posted. The loop thread may still be handling it, so
    // the test waits for all 1000 records.
    ASSERT_TRUE(window.WaitForCount(2 * kEach));
    WPARAM nextA = 0, nextB = 100000;
    for (const msgtest::Seen& seen : window.All()) {
        EXPECT_EQ(seen.thread, loop.Id());
        // The two producers may interleave in any way, so each has its own next expected number.
        WPARAM& next = seen.wParam < 100000 ? nextA : nextB;
        EXPECT_EQ(seen.wParam, next);
        ++next;
    }
    EXPECT_EQ(nextA, WPARAM{kEach});
    EXPECT_EQ(nextB, WPARAM{100000 + kEach});
    // The handle points to the local recorder, so it has to go before the recorder does, and on
    // the thread that owns it.
    loop.Call([&] { plat::DestroyWindowHandle(hwnd); });
}

TEST(MessageQueue, ThreadMessagesAndQuitKeepTheirPlace)
{
    plat::EnsureMessageQueue();
    Recorder window, threadReceiver;
    plat::ReceiverHandle handle(&window);
    std::vector<std::string> order;
    // Both receivers write to one list, which shows their common order. A thread message has no
    // window handle, which gives it the "t".
    window.hook = threadReceiver.hook = [&](const msgtest::Seen& s, LRESULT&) {
        order.push_back((s.hwnd ? "w" : "t") + std::to_string(s.wParam));
        return true;
    };
    PostMessage(handle.Get(), kPing, 1, 0);
    PostThreadMessage(GetCurrentThreadId(), kPing, 2, 0);
    PostQuitMessage(7);
    PostMessage(handle.Get(), kPing, 3, 0); // posted before the loop reads: still ahead of quit
    EXPECT_EQ(plat::RunMessageLoop(&threadReceiver), 7);
    EXPECT_EQ(order, (std::vector<std::string>{"w1", "t2", "w3"}));
}

TEST(MessageQueue, PayloadsAreFreedWhenNobodyTakesThem)
{
    // The counter is static and shared by the tests in this program, so it starts again from zero
    // here.
    Tracked::live = 0;
    Recorder window;
    // Returning true means the handler took the message and now owns its payload. Only kPing is
    // taken, and kOther is left to the queue.
    window.hook = [](const msgtest::Seen& s, LRESULT&) { return s.message == kPing; };
    plat::EnsureMessageQueue();

    {
        SCOPED_TRACE("post to a destroyed handle fails and frees");
        const plat::WindowHandle gone = plat::CreateWindowHandle(&window);
        plat::DestroyWindowHandle(gone);
        EXPECT_FALSE(IsWindow(gone));
        EXPECT_FALSE(PostMessage(gone, kPing, 0, 0));
        // A failed owned post still takes over the payload and frees it. A caller that freed it
        // again after false would free it twice.
        EXPECT_FALSE(plat::PostOwned(gone, kPing, plat::ToWParam(new Tracked), 0, FreeTracked));
        EXPECT_EQ(Tracked::live, 0);
        EXPECT_FALSE(
            plat::PostThreadOwned(0xFFFFFFF0u, kPing, plat::ToWParam(new Tracked), 0, FreeTracked));
        EXPECT_EQ(Tracked::live, 0);
    }
    {
        SCOPED_TRACE("queued for a handle destroyed before it was read");
        const plat::WindowHandle hwnd = plat::CreateWindowHandle(&window);
        ASSERT_TRUE(plat::PostOwned(hwnd, kPing, plat::ToWParam(new Tracked), 0, FreeTracked));
        EXPECT_EQ(Tracked::live, 1);
        plat::DestroyWindowHandle(hwnd);
        // Destroying the handle frees what was queued for it at once, without waiting for the next
        // read.
        EXPECT_EQ(Tracked::live, 0);
        MSG msg;
        EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    }
    {
        SCOPED_TRACE("no handler takes it");
        plat::ReceiverHandle handle(&window);
        ASSERT_TRUE(
            plat::PostOwned(handle.Get(), kOther, plat::ToWParam(new Tracked), 0, FreeTracked));
        // The hook returns false for kOther, so the payload is released after the dispatch.
        plat::ProcessReadyMessages(nullptr);
        EXPECT_EQ(Tracked::live, 0);
    }
    {
        SCOPED_TRACE("the handler takes it");
        plat::ReceiverHandle handle(&window);
        Tracked* kept = new Tracked;
        ASSERT_TRUE(plat::PostOwned(handle.Get(), kPing, plat::ToWParam(kept), 0, FreeTracked));
        plat::ProcessReadyMessages(nullptr);
        // The handler returned true, so the pump must leave the object alive, and the test deletes
        // it as its new owner.
        EXPECT_EQ(Tracked::live, 1);
        delete kept;
    }
    {
        SCOPED_TRACE("the receiving thread ends with it queued");
        DWORD id = 0;
        plat::WindowHandle itsWindow = 0;
        // This thread ends without reading its queue or destroying its window. Both must be
        // cleaned up by the time join returns.
        std::thread quiet([&] {
            itsWindow = plat::CreateWindowHandle(&window);
            id = GetCurrentThreadId();
            EXPECT_EQ(plat::WindowThreadId(itsWindow), id);
            ASSERT_TRUE(
                plat::PostThreadOwned(id, kPing, plat::ToWParam(new Tracked), 0, FreeTracked));
        });
        quiet.join();
        EXPECT_EQ(Tracked::live, 0);
        EXPECT_FALSE(PostThreadMessage(id, kPing, 0, 0));
        EXPECT_FALSE(IsWindow(itsWindow)); // its windows ended with it
    }
}

TEST(MessageQueue, SendAcrossThreadsReturnsTheHandlersResult)
{
    LoopThread loop;
    Recorder window;
    // The hook writes a result even for messages it does not take. That shows below that a result
    // counts only when the handler returns true: kOther with 21 writes 42, yet the send gives 0.
    window.hook = [](const msgtest::Seen& s, LRESULT& result) {
        result = static_cast<LRESULT>(s.wParam * 2);
        return s.message == kPing;
    };
    plat::WindowHandle hwnd = 0;
    loop.Call([&] { hwnd = plat::CreateWindowHandle(&window); });

    EXPECT_EQ(SendMessage(hwnd, kPing, 21, 0), 42);
    EXPECT_EQ(window.All().back().thread, loop.Id()); // ran on the owner
    EXPECT_EQ(SendMessage(hwnd, kOther, 21, 0), 0);   // not handled
    DWORD_PTR result = 0;
    EXPECT_TRUE(SendMessageTimeout(hwnd, kPing, 5, 0, SMTO_NORMAL, 5000, &result));
    EXPECT_EQ(result, 10u);

    // The owner's handler sends back to this thread while we wait: no lock-up.
    Recorder mine;
    plat::ReceiverHandle myHandle(&mine);
    // The value goes around once: 10 is sent to the loop thread, which sends 11 back here, gets 11
    // as the answer and returns 12. A sender that did not serve incoming sends while it waits
    // would block both threads.
    window.hook = [&](const msgtest::Seen& s, LRESULT& r) {
        r = SendMessage(myHandle.Get(), kPing, s.wParam + 1, 0) + 1;
        return true;
    };
    mine.hook = [](const msgtest::Seen& s, LRESULT& r) {
        r = static_cast<LRESULT>(s.wParam);
        return true;
    };
    EXPECT_EQ(SendMessage(hwnd, kPing, 10, 0), 12);
    EXPECT_EQ(mine.All().at(0).thread, GetCurrentThreadId());

    loop.Call([&] { plat::DestroyWindowHandle(hwnd); });
    EXPECT_EQ(SendMessage(hwnd, kPing, 1, 0), 0);
}

TEST(MessageQueue, SendTimeoutWithdrawsAndAnEndingThreadReleasesTheSender)
{
    Recorder window;
    std::atomic<int> wakes{0};
    std::promise<plat::WindowHandle> created;
    std::promise<void> release;
    std::thread owner([&] {
        const plat::WindowHandle hwnd = plat::CreateWindowHandle(&window);
        // Set on the owner thread, since the callback belongs to the calling thread's queue. It
        // runs on whichever thread queues the work, so the counter is atomic.
        plat::SetQueueWakeCallback([&] {
            ++wakes;
            wakes.notify_all();
        });
        created.set_value(hwnd);
        release.get_future().wait(); // never reads its queue
    });
    const plat::WindowHandle hwnd = created.get_future().get();

    DWORD_PTR result = 99;
    // The owner never answers, so the send gives up after 30 ms. The 99 set before shows that a
    // failed send also clears the result.
    EXPECT_FALSE(SendMessageTimeout(hwnd, kPing, 1, 0, SMTO_NORMAL, 30, &result));
    EXPECT_EQ(result, 0u);

    // Read before the sender starts, so its wake is sure to change the value. If that happens
    // before the wait below, the wait returns at once.
    const int before = wakes.load();
    std::thread sender([&] { EXPECT_EQ(SendMessage(hwnd, kPing, 2, 0), 0); });
    wakes.wait(before);  // the send is queued at the owner
    release.set_value(); // the owner ends: the blocked sender comes back with 0
    owner.join();
    sender.join();
    EXPECT_EQ(window.Count(), 0u); // the withdrawn message never ran
}

TEST(MessageQueue, OutsideLoopIsWokenAndPumpsWhatIsReady)
{
    plat::EnsureMessageQueue();
    Recorder window;
    plat::ReceiverHandle handle(&window);
    std::atomic<int> wakes{0};
    plat::SetQueueWakeCallback([&] { ++wakes; });
    plat::ProcessReadyMessages(nullptr); // start from a drained queue

    // The join makes sure that the post is complete before the wake count and the descriptor are
    // looked at.
    std::thread([&] { PostMessage(handle.Get(), kPing, 1, 0); }).join();
    EXPECT_GE(wakes.load(), 1);
    pollfd p{plat::QueueWakeFd(), POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 0), 1);

    // A handler that posts to itself does not keep the pump in one call forever.
    window.hook = [&](const msgtest::Seen& s, LRESULT&) {
        PostMessage(handle.Get(), kPing, s.wParam + 1, 0);
        return true;
    };
    // One call handles only what was queued when it began. Message 1 posts message 2, which stays
    // for the next call.
    EXPECT_FALSE(plat::ProcessReadyMessages(nullptr).quit);
    EXPECT_EQ(window.WParams(), (std::vector<WPARAM>{1}));
    EXPECT_EQ(poll(&p, 1, 0), 1); // the repost left work: the loop is told to come back
    window.hook = nullptr;
    plat::ProcessReadyMessages(nullptr);
    EXPECT_EQ(window.WParams(), (std::vector<WPARAM>{1, 2}));
    // The queue is empty now, so the descriptor must be quiet again, or an outside loop would
    // spin.
    EXPECT_EQ(poll(&p, 1, 0), 0);

    PostQuitMessage(3);
    const plat::PumpResult result = plat::ProcessReadyMessages(nullptr);
    EXPECT_TRUE(result.quit);
    EXPECT_EQ(result.exitCode, 3);
    // The callback refers to the local counter, while the queue lives as long as the thread, so it
    // is removed before the test returns.
    plat::SetQueueWakeCallback({});
}

// A window with a message map that logs the start and end of each notification. A nested call
// would show as a second "begins" before the first "ends".
class CountingWindow : public plat::Receiver
{
public:
    std::function<void()> onNotify;
    std::vector<std::string> log;
    // Declared last, so it is destroyed first, and the handle is gone before the log and the
    // callback that the handlers use.
    plat::ReceiverHandle handle{this};

    bool HandleMessage(plat::WindowHandle self, UINT message, WPARAM w, LPARAM l,
                       LRESULT& result) override
    {
        // The notification is marked as not nesting, so one that arrives while another is running
        // is put off. kOther has no such mark and runs at any depth.
        static constexpr plat::MessageEntry<CountingWindow> kMap[] = {
            {WM_OXT_NOTIFY, &CountingWindow::OnNotify, plat::kNoNesting},
            {kOther, &CountingWindow::OnOther},
        };
        return plat::DispatchMessageMap(*this, kMap, self, message, w, l, result);
    }

private:
    LRESULT OnNotify(WPARAM w, LPARAM)
    {
        log.push_back("notify " + std::to_string(w) + " begins");
        if (onNotify)
            onNotify();
        log.push_back("notify " + std::to_string(w) + " ends");
        return 1;
    }
    LRESULT OnOther(WPARAM w, LPARAM)
    {
        log.push_back("other " + std::to_string(w));
        return 2;
    }
};

TEST(MessageMap, DispatchesByIdAndNotificationsNeverNest)
{
    plat::EnsureMessageQueue();
    CountingWindow window;
    EXPECT_EQ(SendMessage(window.handle.Get(), kOther, 5, 0), 2);
    EXPECT_EQ(SendMessage(window.handle.Get(), kPing, 5, 0), 0); // not in the map

    // The first notification runs a nested loop (as a modal box does): the second waits for
    // it to end, the other message goes on.
    bool nested = false;
    // Only the first notification pumps. The flag is set before the pump starts, so a later
    // notification returns at once.
    window.onNotify = [&] {
        if (std::exchange(nested, true))
            return;
        plat::ProcessReadyMessages(nullptr);
    };
    // The send of kOther above has already logged a line.
    window.log.clear();
    PostMessage(window.handle.Get(), WM_OXT_NOTIFY, 1, 0);
    PostMessage(window.handle.Get(), WM_OXT_NOTIFY, 2, 0);
    PostMessage(window.handle.Get(), kOther, 3, 0);
    plat::ProcessReadyMessages(nullptr);
    // The pump above may leave the put-off notification in the queue, and this one makes sure that
    // it has run.
    plat::ProcessReadyMessages(nullptr);
    EXPECT_EQ(window.log, (std::vector<std::string>{"notify 1 begins", "other 3", "notify 1 ends",
                                                    "notify 2 begins", "notify 2 ends"}));
}

// Plays a window that lives outside our queues and notes each call. Send stores the time-out where
// Post stores wParam, so the test can see that the time-out was passed on.
class FakeHall : public plat::ForeignWindow
{
public:
    std::vector<std::pair<UINT, WPARAM>> got;
    bool Post(UINT message, WPARAM w, LPARAM) override
    {
        got.emplace_back(message, w);
        return true;
    }
    bool Send(UINT message, WPARAM w, LPARAM, DWORD timeoutMs, LRESULT& result) override
    {
        got.emplace_back(message, timeoutMs);
        result = static_cast<LRESULT>(w) + 1;
        return true;
    }
};

TEST(MessageQueue, ForeignWindowsTakePostsAndSendsOnTheCallersThread)
{
    Tracked::live = 0;
    auto hall = std::make_shared<FakeHall>();
    constexpr plat::WindowHandle kHall = 0xCAFE0001u;
    ASSERT_TRUE(plat::RegisterForeignWindow(kHall, hall));
    // A handle value that is already registered is refused, even with the same object.
    EXPECT_FALSE(plat::RegisterForeignWindow(kHall, hall));
    EXPECT_TRUE(IsWindow(kHall));
    // No thread of ours owns a foreign window, so its thread id is 0 although IsWindow accepts it.
    EXPECT_EQ(plat::WindowThreadId(kHall), 0u);

    EXPECT_TRUE(PostMessage(kHall, WM_HALL_RELAY, 1, 0));
    EXPECT_TRUE(
        plat::PostOwned(kHall, WM_HALL_USERINFO, plat::ToWParam(new Tracked), 0, FreeTracked));
    EXPECT_EQ(Tracked::live, 0); // copied by the channel, freed here
    DWORD_PTR result = 0;
    EXPECT_TRUE(SendMessageTimeout(kHall, WM_HALL_GAMEWND, 41, 0, SMTO_NORMAL, 5000, &result));
    EXPECT_EQ(result, 42u);
    ASSERT_EQ(hall->got.size(), 3u);
    // The third entry is the send, after the plain and the owned post.
    EXPECT_EQ(hall->got[2], (std::pair<UINT, WPARAM>{WM_HALL_GAMEWND, 5000}));

    plat::UnregisterForeignWindow(kHall);
    EXPECT_FALSE(IsWindow(kHall));
    EXPECT_FALSE(PostMessage(kHall, WM_HALL_RELAY, 1, 0));
}

TEST(MessageQueue, GetMessageFiltersAndPeekLeavesInPlace)
{
    plat::EnsureMessageQueue();
    Recorder a, b;
    plat::ReceiverHandle ha(&a), hb(&b);
    PostMessage(ha.Get(), kPing, 1, 0);
    PostMessage(hb.Get(), kOther, 2, 0);
    MSG msg;
    // The filter skips the older kPing. Nothing is removed, so the next call still finds the same
    // message.
    ASSERT_TRUE(PeekMessage(&msg, 0, kOther, kOther, PM_NOREMOVE));
    EXPECT_EQ(msg.wParam, 2u);
    // The filter on the handle takes the second message out of turn, and the first keeps its place
    // for the unfiltered call after it.
    ASSERT_TRUE(GetMessage(&msg, hb.Get(), 0, 0));
    EXPECT_EQ(msg.wParam, 2u);
    ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(msg.hwnd, ha.Get());
    // The recorder handles the message but sets no result, so the dispatch gives 0.
    EXPECT_EQ(DispatchMessage(&msg), 0);
    EXPECT_EQ(a.Count(), 1u);
    EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
}

TEST(Payload, TextCopiesAreZeroFilledToTheirField)
{
    // The text has 22 characters and the field 260, so index 259 lies far behind the end of the
    // text and is zero only if the rest was filled.
    char* path = plat::NewTextPayload("skins/default/skin.ini", 260);
    EXPECT_STREQ(path, "skins/default/skin.ini");
    EXPECT_EQ(path[259], '\0');
    plat::FreeWParamText(plat::ToWParam(path), 0);
}

} // namespace
