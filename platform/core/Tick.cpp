/*
 * Supplies the millisecond count from the steady clock or from a replacement source, one caller at
 * a time.
 */
#include "platform/core/Tick.h"

#include <chrono>
#include <mutex>

namespace
{

std::mutex g_mutex;
std::function<std::uint32_t()> g_source;

std::uint32_t SteadyTicks()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

} // namespace

std::uint32_t GetTickCount()
{
    std::uint32_t ticks;
    {
        std::lock_guard lock(g_mutex);
        // The source runs with g_mutex held, so it must not call GetTickCount or SetTickSource
        // itself.
        ticks = g_source ? g_source() : SteadyTicks();
    }
    return ticks == 0 ? 1 : ticks;
}

namespace plat
{

void SetTickSource(std::function<std::uint32_t()> source)
{
    std::lock_guard lock(g_mutex);
    g_source = std::move(source);
}

} // namespace plat
