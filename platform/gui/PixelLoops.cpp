/*
 * Runs row operations on 32-bit pixels and picks at run time which build of them the program uses.
 * A macro wraps the shared loop bodies once per instruction set and gathers each set of wrappers
 * in a constant table of function pointers. The first call that needs the choice detects what the
 * CPU runs and keeps the best set in one shared static, from which Pixels hands out the table.
 * SelectPixelIsa can change the choice later, but only to a detected set.
 */
#include "platform/gui/PixelLoops.h"

#include <functional>
#include <vector>

namespace plat
{
namespace
{

// ORed into a pixel before it is written, so its top byte is 0xFF whatever the operation left
// there.
constexpr std::uint32_t kOpaque = 0xFF000000u;
constexpr std::uint32_t kColour = 0x00FFFFFFu;

// The loop bodies, written once and inlined into each instruction set's build below, where the
// compiler vectorises them with that set's encoding. Selects are written as unconditional stores
// so they vectorise as blends.

[[gnu::always_inline]] inline void FillBody(std::uint32_t* dst, int n, std::uint32_t value)
{
    const std::uint32_t v = value | kOpaque;
    for (int i = 0; i < n; ++i)
        dst[i] = v;
}

// dst = op(dst, src), made opaque.
template <class Op>
[[gnu::always_inline]] inline void RopBody(std::uint32_t* __restrict dst,
                                           const std::uint32_t* __restrict src, int n, Op op)
{
    // The OR has to follow the operation, because XOR of two opaque pixels clears the alpha:
    // 0xFFFF0000 ^ 0xFF0000FF is 0x00FF00FF, stored as 0xFFFF00FF.
    for (int i = 0; i < n; ++i)
        dst[i] = op(dst[i], src[i]) | kOpaque;
}

// Ignores the destination operand, so a plain copy can share RopBody with the bitwise operations.
struct Source {
    std::uint32_t operator()(std::uint32_t, std::uint32_t src) const { return src; }
};

[[gnu::always_inline]] inline void KeyedBody(std::uint32_t* __restrict dst,
                                             const std::uint32_t* __restrict src, int n,
                                             std::uint32_t key)
{
    // The key loses its top byte just as the source pixels do; otherwise a key with alpha bits set
    // could never match.
    const std::uint32_t k = key & kColour;
    for (int i = 0; i < n; ++i) {
        const std::uint32_t p = src[i] & kColour;
        // A match stores the destination's own value back, alpha included. With key 0x00FF00FF,
        // source 0xFFFF00FF keeps the destination, while 0x00FF00FE is written as 0xFFFF00FE.
        dst[i] = p == k ? dst[i] : (p | kOpaque);
    }
}

// A mask pixel counts as white when it is bright; masks are black and white.
[[gnu::always_inline]] inline void MaskedBody(std::uint32_t* __restrict dst,
                                              const std::uint32_t* __restrict src,
                                              const std::uint32_t* __restrict mask, int n)
{
    for (int i = 0; i < n; ++i) {
        const std::uint32_t m = mask[i];
        // The three channels add up to 0 to 765, without the mask's alpha. Grey 0x80 gives 3 * 128
        // = 384 and keeps the destination; grey 0x7F gives 381 and lets the source through.
        const std::uint32_t sum = ((m >> 16) & 0xFF) + ((m >> 8) & 0xFF) + (m & 0xFF);
        dst[i] = sum >= 384 ? dst[i] : (src[i] | kOpaque);
    }
}

// One build of every loop under the given function attribute.
#define RUVO_PIXEL_LOOPS(name, attribute)                                                          \
    namespace name                                                                                 \
    {                                                                                              \
    attribute void Fill(std::uint32_t* d, int n, std::uint32_t v)                                  \
    {                                                                                              \
        FillBody(d, n, v);                                                                         \
    }                                                                                              \
    attribute void Copy(std::uint32_t* d, const std::uint32_t* s, int n)                           \
    {                                                                                              \
        RopBody(d, s, n, Source());                                                                \
    }                                                                                              \
    attribute void And(std::uint32_t* d, const std::uint32_t* s, int n)                            \
    {                                                                                              \
        RopBody(d, s, n, std::bit_and<>());                                                        \
    }                                                                                              \
    attribute void Or(std::uint32_t* d, const std::uint32_t* s, int n)                             \
    {                                                                                              \
        RopBody(d, s, n, std::bit_or<>());                                                         \
    }                                                                                              \
    attribute void Xor(std::uint32_t* d, const std::uint32_t* s, int n)                            \
    {                                                                                              \
        RopBody(d, s, n, std::bit_xor<>());                                                        \
    }                                                                                              \
    attribute void Keyed(std::uint32_t* d, const std::uint32_t* s, int n, std::uint32_t k)         \
    {                                                                                              \
        KeyedBody(d, s, n, k);                                                                     \
    }                                                                                              \
    attribute void Masked(std::uint32_t* d, const std::uint32_t* s, const std::uint32_t* m, int n) \
    {                                                                                              \
        MaskedBody(d, s, m, n);                                                                    \
    }                                                                                              \
    constexpr PixelLoops kLoops{Fill, Copy, And, Or, Xor, Keyed, Masked};                          \
    }

// The empty attribute compiles this build for the file's ordinary target, so it is the one used
// without a CPU check.
RUVO_PIXEL_LOOPS(baseline, )
#if defined(__x86_64__) || defined(__i386__)
#define RUVO_HAS_VEX_LOOPS 1
RUVO_PIXEL_LOOPS(avx, __attribute__((target("avx"))))
RUVO_PIXEL_LOOPS(avx2, __attribute__((target("avx2"))))
#endif
#undef RUVO_PIXEL_LOOPS

const PixelLoops& LoopsOf(PixelIsa isa)
{
#ifdef RUVO_HAS_VEX_LOOPS
    switch (isa) {
    case PixelIsa::Avx2:
        return avx2::kLoops;
    case PixelIsa::Avx:
        return avx::kLoops;
    case PixelIsa::Baseline:
        break;
    }
#else
    (void)isa;
#endif
    return baseline::kLoops;
}

// Baseline goes in first and better sets after it, so the list is never empty and its last entry
// is the best; Choice relies on both.
std::vector<PixelIsa> Detect()
{
    std::vector<PixelIsa> sets{PixelIsa::Baseline};
#ifdef RUVO_HAS_VEX_LOOPS
    // Also checks that the system saves the wide registers.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx"))
        sets.push_back(PixelIsa::Avx);
    // Testing AVX again means Avx2 is never listed without Avx before it.
    if (__builtin_cpu_supports("avx") && __builtin_cpu_supports("avx2"))
        sets.push_back(PixelIsa::Avx2);
#endif
    return sets;
}

// The initialisers run in declaration order and each reads the member above it: the list gives the
// set, the set gives the table. Reordering the members would read one before it is set.
struct Choice {
    std::vector<PixelIsa> supported = Detect();
    PixelIsa isa = supported.back();
    const PixelLoops* loops = &LoopsOf(isa);
};

Choice& Chosen()
{
    static Choice choice;
    return choice;
}

} // namespace

// The tables are constants, so the reference stays valid, but one kept across SelectPixelIsa still
// names the earlier set's loops.
const PixelLoops& Pixels()
{
    return *Chosen().loops;
}

std::span<const PixelIsa> SupportedPixelIsas()
{
    return Chosen().supported;
}

PixelIsa CurrentPixelIsa()
{
    return Chosen().isa;
}

const char* PixelIsaName(PixelIsa isa)
{
    switch (isa) {
    case PixelIsa::Avx2:
        return "avx2";
    case PixelIsa::Avx:
        return "avx";
    case PixelIsa::Baseline:
        break;
    }
    return "baseline";
}

bool SelectPixelIsa(PixelIsa isa)
{
    Choice& c = Chosen();
    for (PixelIsa s : c.supported) {
        if (s == isa) {
            // Both fields change together, so CurrentPixelIsa keeps naming the set whose loops
            // Pixels returns.
            c.isa = isa;
            c.loops = &LoopsOf(isa);
            return true;
        }
    }
    return false;
}

} // namespace plat
