#pragma once

#include <cstdint>

namespace srv
{

// How much one user may chat: a few lines at once, then one every two seconds, which is as often
// as the client's own input sends. The time is passed in.
class ChatAllowance
{
public:
    static constexpr int kBurst = 3;
    static constexpr std::uint32_t kIntervalMs = 2000;

    // True when a line at `now` may go out; it then takes one line of the allowance.
    bool Take(std::uint32_t now);

private:
    int m_left = kBurst;
    std::uint32_t m_since = 0; // when the allowance last grew, or was full
};

} // namespace srv
