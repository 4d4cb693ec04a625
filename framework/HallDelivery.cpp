/*
 * Sorts incoming records by target window into lanes and sends them on as WM_COPYDATA. The handler
 * only queues a record and returns; the lane's thread takes it from the front and sends it with no
 * lock held. One mutex guards the lane map, the queues and the stop flag.
 */
#include "framework/HallDelivery.h"

#include "platform/core/MessageQueue.h"

namespace fw
{

CHallDelivery::CHallDelivery() = default;

CHallDelivery::~CHallDelivery()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_ready.notify_all();
    // Joined without the mutex, which a lane needs once more to see the flag. Records still queued
    // are dropped.
    for (auto& [target, lane] : m_lanes)
        lane->thread.join();
}

CHallLink::RecordHandler CHallDelivery::Handler()
{
    return [this](HallRecord&& record) { Take(std::move(record)); };
}

void CHallDelivery::Take(HallRecord&& record)
{
    std::lock_guard lock(m_mutex);
    if (m_stopping)
        return;
    auto found = m_lanes.find(record.target);
    if (found == m_lanes.end()) {
        if (m_lanes.size() >= kMaxLanes)
            return;
        auto lane = std::make_unique<Lane>();
        Lane* raw = lane.get();
        found = m_lanes.emplace(record.target, std::move(lane)).first;
        // Queued before the thread starts, so its first wait returns at once.
        raw->queue.push_back(std::move(record));
        raw->thread = std::thread([this, raw] { Run(*raw); });
        return;
    }
    found->second->queue.push_back(std::move(record));
    // The lanes share one condition variable: waking a single thread could pick one whose own
    // queue is empty.
    m_ready.notify_all();
}

void CHallDelivery::Run(Lane& lane)
{
    for (;;) {
        HallRecord record;
        {
            std::unique_lock lock(m_mutex);
            m_ready.wait(lock, [&] { return m_stopping || !lane.queue.empty(); });
            if (m_stopping)
                return;
            record = std::move(lane.queue.front());
            lane.queue.pop_front();
        }
        // A window that is gone takes nothing: SendMessage fails and the record is dropped.
        COPYDATASTRUCT cds{record.kind, static_cast<DWORD>(record.data.size()), record.data.data()};
        SendMessage(record.target, WM_COPYDATA, record.sender, reinterpret_cast<LPARAM>(&cds));
    }
}

} // namespace fw
