// A colour-keyed copy of a whole 1024 x 768 frame and the compose of a back buffer onto a window
// surface, next to a plain memcpy of the same pixels. Goal: the keyed copy within 4x of memcpy.
#include <benchmark/benchmark.h>

#include <cstring>

#include <QImage>
#include <QPainter>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Blit.h"
#include "platform/gui/Dc.h"

namespace
{

constexpr int kW = 1024;
constexpr int kH = 768;
constexpr COLORREF kKey = RGB(255, 0, 255);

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

void BM_Memcpy(benchmark::State& state)
{
    const plat::Bitmap src = Frame();
    plat::Bitmap dst(kW, kH);
    const std::size_t bytes = static_cast<std::size_t>(kW) * kH * 4;
    for (auto _ : state) {
        std::memcpy(dst.Image().bits(), src.Image().constBits(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_Memcpy);

void BM_KeyedCopy(benchmark::State& state)
{
    plat::Bitmap srcBitmap = Frame();
    plat::Bitmap dst(kW, kH, RGB(0, 0, 80));
    plat::Dc src(srcBitmap);
    plat::Dc d(dst);
    for (auto _ : state) {
        TransparentBltDC(d, 0, 0, kW, kH, src, 0, 0, kKey);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kW * kH * 4);
}
BENCHMARK(BM_KeyedCopy);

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
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kW * kH * 4);
}
BENCHMARK(BM_ComposeToSurface);

} // namespace
