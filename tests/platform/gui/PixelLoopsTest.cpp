#include "platform/gui/PixelLoops.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace
{

constexpr std::uint32_t kKey = 0xFF00FFFFu; // cyan in the image's order
constexpr int kGuard = 9;                   // pixels past the row that must stay untouched

// Pixels with every case a loop tells apart: the key with other alphas, colours one bit off the
// key, and mask greys on both sides of the bright threshold (channel sum 384).
std::vector<std::uint32_t> Pixels(std::mt19937& rng, std::size_t n)
{
    const std::uint32_t special[] = {kKey,        kKey & 0x00FFFFFFu, 0x00FFFFFEu, 0xFFFF00FFu,
                                     0xFF808080u, 0xFF80807Fu,        0xFFFFFFFFu, 0xFF000000u};
    std::vector<std::uint32_t> v(n);
    for (auto& p : v)
        p = rng() % 3 ? special[rng() % std::size(special)] : static_cast<std::uint32_t>(rng());
    return v;
}

// Runs one loop of the loops of `isa` over rows of `length` pixels at `offset` into the buffers.
template <class Call>
std::vector<std::uint32_t> RunWith(plat::PixelIsa isa, std::vector<std::uint32_t> dst, Call call)
{
    EXPECT_TRUE(plat::SelectPixelIsa(isa));
    call(plat::Pixels(), dst.data());
    return dst;
}

} // namespace

// Every vector build against the baseline, over lengths around the vector widths and unaligned
// starts, with guard pixels that catch a write past the row.
TEST(PixelLoops, VectorBuildsMatchTheBaselineAtEveryLengthAndStart)
{
    const plat::PixelIsa kept = plat::CurrentPixelIsa();
    std::mt19937 rng(7);
    for (int length = 0; length <= 67; ++length) {
        for (int offset = 0; offset < 4; ++offset) {
            const std::size_t size = static_cast<std::size_t>(offset + length + kGuard);
            const auto dst = Pixels(rng, size), src = Pixels(rng, size), mask = Pixels(rng, size);
            const std::uint32_t* s = src.data() + offset;
            const std::uint32_t* m = mask.data() + offset;
            const auto all = [&](const plat::PixelLoops& l, std::uint32_t* d) {
                d += offset;
                // Each loop on its own stretch of the destination, so one result shows them all.
                const int part = length / 7;
                l.fill(d, part, 0x00123456u);
                l.copy(d + part, s + part, part);
                l.andRow(d + 2 * part, s + 2 * part, part);
                l.orRow(d + 3 * part, s + 3 * part, part);
                l.xorRow(d + 4 * part, s + 4 * part, part);
                l.keyed(d + 5 * part, s + 5 * part, part, kKey);
                l.masked(d + 6 * part, s + 6 * part, m + 6 * part, length - 6 * part);
            };
            const auto expected = RunWith(plat::PixelIsa::Baseline, dst, all);
            for (plat::PixelIsa isa : plat::SupportedPixelIsas()) {
                SCOPED_TRACE(::testing::Message() << plat::PixelIsaName(isa) << " length " << length
                                                  << " offset " << offset);
                EXPECT_EQ(expected, RunWith(isa, dst, all));
            }
            for (std::size_t i = size - kGuard; i < size; ++i)
                ASSERT_EQ(dst[i], expected[i]) << "guard pixel " << i;
        }
    }
    plat::SelectPixelIsa(kept);
}

// The whole-row loops over long rows, where only the vector body runs: each against its rule.
TEST(PixelLoops, LongRowsFollowEachLoopsRule)
{
    const plat::PixelIsa kept = plat::CurrentPixelIsa();
    std::mt19937 rng(11);
    constexpr std::size_t n = 1024;
    const auto dst = Pixels(rng, n), src = Pixels(rng, n), mask = Pixels(rng, n);
    for (plat::PixelIsa isa : plat::SupportedPixelIsas()) {
        SCOPED_TRACE(plat::PixelIsaName(isa));
        const auto keyed = RunWith(isa, dst, [&](const plat::PixelLoops& l, std::uint32_t* d) {
            l.keyed(d, src.data(), n, kKey);
        });
        const auto masked = RunWith(isa, dst, [&](const plat::PixelLoops& l, std::uint32_t* d) {
            l.masked(d, src.data(), mask.data(), n);
        });
        for (std::size_t i = 0; i < n; ++i) {
            const bool isKey = (src[i] & 0x00FFFFFFu) == (kKey & 0x00FFFFFFu);
            ASSERT_EQ(isKey ? dst[i] : src[i] | 0xFF000000u, keyed[i]) << i;
            const std::uint32_t p = mask[i];
            const bool white = ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) >= 384;
            ASSERT_EQ(white ? dst[i] : src[i] | 0xFF000000u, masked[i]) << i;
        }
    }
    plat::SelectPixelIsa(kept);
}

TEST(PixelLoops, ChoosesTheBestSetAndRefusesOnesTheCpuLacks)
{
    const auto sets = plat::SupportedPixelIsas();
    ASSERT_FALSE(sets.empty());
    EXPECT_EQ(plat::PixelIsa::Baseline, sets.front());
    EXPECT_EQ(sets.back(), plat::CurrentPixelIsa());
    for (plat::PixelIsa isa : {plat::PixelIsa::Avx, plat::PixelIsa::Avx2}) {
        const bool supported = std::find(sets.begin(), sets.end(), isa) != sets.end();
        const plat::PixelIsa before = plat::CurrentPixelIsa();
        EXPECT_EQ(supported, plat::SelectPixelIsa(isa));
        EXPECT_EQ(supported ? isa : before, plat::CurrentPixelIsa());
    }
    plat::SelectPixelIsa(sets.back());
}
