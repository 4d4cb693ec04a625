#include "framework/HallDelivery.h"

#include "platform/core/MessageQueue.h"

namespace fw
{

CHallDelivery::CHallDelivery()
    : m_thread([this] { Run(); })
{
}

CHallDelivery::~CHallDelivery()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_ready.notify_all();
    m_thread.join();
}

CHallLink::RecordHandler CHallDelivery::Handler()
{
    return [this](HallRecord&& record) {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(record));
        m_ready.notify_all();
    };
}

void CHallDelivery::Run()
{
    for (;;) {
        HallRecord record;
        {
            std::unique_lock lock(m_mutex);
            m_ready.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
            if (m_stopping)
                return;
            record = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // A window that is gone takes nothing: SendMessage fails and the record is dropped.
        COPYDATASTRUCT cds{record.kind, static_cast<DWORD>(record.data.size()), record.data.data()};
        SendMessage(record.target, WM_COPYDATA, record.sender, reinterpret_cast<LPARAM>(&cds));
    }
}

} // namespace fw
