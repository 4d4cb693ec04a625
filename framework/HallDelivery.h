#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "framework/HallLink.h"

namespace fw
{

// Hands the hall's records to the client windows they were sent to, as WM_COPYDATA (wParam the
// hall's window, the COPYDATASTRUCT holding the deciphered record, which the handler only reads).
// The sends run on a thread of their own, so the link's reader never waits for a busy
// user-interface thread and a sign reply is never stuck behind a record for the frame.
// Destroy it after the target windows are gone: a send to a window that still exists waits for
// its owner.
class CHallDelivery
{
public:
    CHallDelivery();
    ~CHallDelivery();
    CHallDelivery(const CHallDelivery&) = delete;
    CHallDelivery& operator=(const CHallDelivery&) = delete;

    // For CHallLink::StartReader; the delivery must outlive the reader.
    CHallLink::RecordHandler Handler();

private:
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<HallRecord> m_queue;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace fw
