#pragma once

#include <cstdint>
#include <span>

// The one random generator of the process. It is seeded from the operating system on first use,
// so deals and ids cannot be predicted from the clock; tests seed it for repeatable runs.
// Safe to call from any thread.
namespace plat
{

std::uint32_t RandomU32();
// Uniform in [0, bound); 0 when bound is 0.
std::uint32_t RandomBelow(std::uint32_t bound);
void FillRandom(std::span<std::uint8_t> out);
void SeedRandom(std::uint64_t seed);

} // namespace plat
