#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "framework/HallLink.h"

namespace fw
{

// Hands the hall's records to the client windows they were sent to, as WM_COPYDATA (wParam the
// hall's window, the COPYDATASTRUCT holding the deciphered record, which the handler only reads).
// Each target window has a lane of its own, a queue and a thread that sends in order: the link's
// reader never waits for a busy user-interface thread, and a record for a window that runs during
// holds (the wait window) never waits behind a send to a held one (the frame).
// Destroy it after the target windows are gone: a send to a window that still exists waits for
// its owner.
class CHallDelivery
{
public:
    // More targets than this are not served: the hall has no reason to address more windows.
    static constexpr std::size_t kMaxLanes = 16;

    CHallDelivery();
    ~CHallDelivery();
    CHallDelivery(const CHallDelivery&) = delete;
    CHallDelivery& operator=(const CHallDelivery&) = delete;

    // For CHallLink::StartReader; the delivery must outlive the reader.
    CHallLink::RecordHandler Handler();

private:
    struct Lane {
        std::deque<HallRecord> queue;
        std::thread thread;
    };

    void Take(HallRecord&& record);
    void Run(Lane& lane);

    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::map<std::uint32_t, std::unique_ptr<Lane>> m_lanes;
    bool m_stopping = false;
};

} // namespace fw
