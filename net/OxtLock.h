#pragma once

#include <atomic>
#include <mutex>

// The scoped helpers the connection uses so that every exit of a function gives back what it took.
namespace net
{

// Re-entrant like the system's critical sections: the thread that holds it may take it again.
using CriticalSection = std::recursive_mutex;
// Leaves the section at the end of its scope.
using LockGuard = std::lock_guard<CriticalSection>;

// Decrements a counter at the end of its scope (a request's in-flight count, taken up by the
// caller before the guard is made).
class CounterGuard
{
public:
    explicit CounterGuard(std::atomic<int>& counter)
        : m_counter(counter)
    {
    }
    ~CounterGuard() { m_counter.fetch_sub(1, std::memory_order_acq_rel); }
    CounterGuard(const CounterGuard&) = delete;
    CounterGuard& operator=(const CounterGuard&) = delete;

private:
    std::atomic<int>& m_counter;
};

} // namespace net
