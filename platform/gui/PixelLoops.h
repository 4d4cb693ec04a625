#pragma once

#include <cstdint>
#include <span>

namespace plat
{

// Instruction sets the pixel loops are compiled for. Qt's own wide-vector routines leave the
// upper halves of the vector registers dirty, and legacy-encoded SSE code then pays a transition
// penalty on many CPUs (about 6x on a whole-frame copy); VEX-encoded code does not, so every CPU
// with AVX runs a VEX build of the loops. CPUs without AVX have no such state and run the
// baseline. Other architectures have only the baseline.
enum class PixelIsa { Baseline, Avx, Avx2 };

// The row loops under Dc's fills and copies. Every 32-bit pixel written is made opaque. Rows
// passed to one call never overlap (callers copy an image that is its own source).
struct PixelLoops {
    void (*fill)(std::uint32_t* dst, int n, std::uint32_t value);
    // dst = src
    void (*copy)(std::uint32_t* dst, const std::uint32_t* src, int n);
    // dst &= src, dst |= src, dst ^= src
    void (*andRow)(std::uint32_t* dst, const std::uint32_t* src, int n);
    void (*orRow)(std::uint32_t* dst, const std::uint32_t* src, int n);
    void (*xorRow)(std::uint32_t* dst, const std::uint32_t* src, int n);
    // Source pixels whose colour (alpha ignored) is `key`, in the image's 0xRRGGBB order, leave
    // the destination alone.
    void (*keyed)(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t key);
    // Where the mask pixel is bright (white) the destination stays, elsewhere the source lands.
    void (*masked)(std::uint32_t* dst, const std::uint32_t* src, const std::uint32_t* mask, int n);
};

// The loops of the instruction set in use: the best this CPU runs, chosen on first use.
const PixelLoops& Pixels();
// The sets this CPU runs, in rising order.
std::span<const PixelIsa> SupportedPixelIsas();
PixelIsa CurrentPixelIsa();
// "baseline", "avx", "avx2": for reports and test names.
const char* PixelIsaName(PixelIsa isa);
// Switches every Dc to the loops of `isa`, so tests and benchmarks can run each build; false
// (and nothing changes) when this CPU does not run it. UI thread only.
bool SelectPixelIsa(PixelIsa isa);

} // namespace plat
