// A colour-keyed copy of a whole 1024 x 768 frame and the compose of a back buffer onto a window
// surface, next to a plain memcpy of the same pixels. Goal: the keyed copy within 2x of memcpy.
//
// The copies are timed the way the program makes them: right after Qt has filled and drawn on
// both images. Qt's wide-vector routines leave the vector registers in a state that slows legacy
// SSE code several times over, so a copy timed on idle images would hide exactly that cost. Each
// keyed copy runs once per instruction set this CPU has; the program uses the last.
#include <chrono>
#include <cstring>
#include <string>

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Blit.h"
#include "platform/gui/Dc.h"
#include "platform/gui/PixelLoops.h"

namespace
{

constexpr int kW = 1024;
constexpr int kH = 768;
constexpr COLORREF kKey = RGB(255, 0, 255);
constexpr std::size_t kBytes = static_cast<std::size_t>(kW) * kH * 4;

// A frame with a key-coloured pattern over about a third of it, like a skin overlay.
plat::Bitmap Frame()
{
    plat::Bitmap b(kW, kH, RGB(20, 90, 40));
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if ((x / 7 + y / 5) % 3 == 0)
                b.SetPixel(x, y, kKey);
    return b;
}

// What happens to both images before each copy in the program: the destination is cleared with
// QImage::fill and Qt paints on the source (here a few panels, as a window's parts would be).
void TouchWithQt(QImage& source, QImage& destination)
{
    destination.fill(QColor(0, 0, 80));
    QPainter p(&source);
    for (int i = 0; i < 4; ++i)
        p.fillRect(64 + 200 * i, 96, 150, 40, QColor(200, 40 * i, 30));
    p.end();
}

// Runs `copy` after Qt has touched both images and reports the time of the copy alone.
template <class Copy>
void TimedAfterQt(benchmark::State& state, plat::Bitmap& source, plat::Bitmap& destination,
                  Copy copy)
{
    for (auto _ : state) {
        TouchWithQt(source.Image(), destination.Image());
        const auto start = std::chrono::steady_clock::now();
        copy();
        benchmark::ClobberMemory();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}

void BM_Memcpy(benchmark::State& state)
{
    plat::Bitmap src = Frame();
    plat::Bitmap dst(kW, kH);
    TimedAfterQt(state, src, dst,
                 [&] { std::memcpy(dst.Image().bits(), src.Image().constBits(), kBytes); });
}
BENCHMARK(BM_Memcpy)->UseManualTime();

void BM_KeyedCopy(benchmark::State& state, plat::PixelIsa isa)
{
    const plat::PixelIsa kept = plat::CurrentPixelIsa();
    plat::SelectPixelIsa(isa);
    plat::Bitmap srcBitmap = Frame();
    plat::Bitmap dst(kW, kH);
    plat::Dc src(srcBitmap);
    plat::Dc d(dst);
    TimedAfterQt(state, srcBitmap, dst,
                 [&] { TransparentBltDC(d, 0, 0, kW, kH, src, 0, 0, kKey); });
    plat::SelectPixelIsa(kept);
}

// What a full repaint does: the paint event copies the back buffer onto the window's surface.
void BM_ComposeToSurface(benchmark::State& state)
{
    const plat::Bitmap buffer = Frame();
    QImage surface(kW, kH, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&surface);
        p.drawImage(0, 0, buffer.Image());
        p.end();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_ComposeToSurface);

const bool kRegistered = [] {
    for (plat::PixelIsa isa : plat::SupportedPixelIsas())
        benchmark::RegisterBenchmark(
            (std::string("BM_KeyedCopy/") + plat::PixelIsaName(isa)).c_str(), BM_KeyedCopy, isa)
            ->UseManualTime();
    return true;
}();

} // namespace
