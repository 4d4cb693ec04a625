#include "standins/server/ChatAllowance.h"

#include <algorithm>

namespace srv
{

bool ChatAllowance::Take(std::uint32_t now)
{
    const std::uint32_t earned = (now - m_since) / kIntervalMs;
    if (m_left < kBurst && earned > 0) {
        m_left = static_cast<int>(std::min<std::uint32_t>(kBurst, m_left + earned));
        m_since += earned * kIntervalMs;
    }
    if (m_left == 0)
        return false;
    // A full allowance has nothing to catch up on: the next line starts the count.
    if (m_left == kBurst)
        m_since = now;
    --m_left;
    return true;
}

} // namespace srv
