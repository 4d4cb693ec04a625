/*
 * Draws all random values from one Mersenne Twister engine, created on first use and guarded by
 * its own mutex, so threads take turns on a single sequence and SeedRandom restarts it for all of
 * them.
 */
#include "platform/core/Random.h"

#include <mutex>
#include <random>

namespace plat
{
namespace
{

struct Generator {
    std::mutex mutex;
    std::mt19937_64 engine;

    Generator()
    {
        std::random_device device;
        std::seed_seq seq{device(), device(), device(), device(), device(), device()};
        engine.seed(seq);
    }
};

Generator& TheGenerator()
{
    static Generator generator;
    return generator;
}

} // namespace

std::uint32_t RandomU32()
{
    auto& g = TheGenerator();
    std::lock_guard lock(g.mutex);
    return static_cast<std::uint32_t>(g.engine() >> 32);
}

std::uint32_t RandomBelow(std::uint32_t bound)
{
    if (bound == 0)
        return 0;
    auto& g = TheGenerator();
    std::lock_guard lock(g.mutex);
    // Both ends are included, so bound 6 gives 0 to 5; the zero test above keeps bound - 1 from
    // wrapping.
    return std::uniform_int_distribution<std::uint32_t>(0, bound - 1)(g.engine);
}

void FillRandom(std::span<std::uint8_t> out)
{
    auto& g = TheGenerator();
    std::lock_guard lock(g.mutex);
    for (auto& byte : out)
        byte = static_cast<std::uint8_t>(g.engine() >> 56);
}

void SeedRandom(std::uint64_t seed)
{
    auto& g = TheGenerator();
    std::lock_guard lock(g.mutex);
    g.engine.seed(seed);
}

} // namespace plat
