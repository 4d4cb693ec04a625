#pragma once

#include <cstdint>
#include <functional>

// Milliseconds since an arbitrary start, 32 bits wide: it wraps after about 49.7 days, as the
// system's tick count always did, so intervals are taken as unsigned differences. Never 0, since
// callers use 0 for "not started".
std::uint32_t GetTickCount();

namespace plat
{

// Replaces the clock behind GetTickCount (tests drive time by hand); an empty function restores
// the real clock.
void SetTickSource(std::function<std::uint32_t()> source);

} // namespace plat
