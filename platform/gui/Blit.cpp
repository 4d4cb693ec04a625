/*
 * Free drawing helpers that mostly pass their arguments on to the context, adding the small rules
 * the context lacks: line direction, blackening of key pixels, a fallback colour for tiling and
 * giving back the selected font. The scaling helpers turn design pixels into screen pixels with a
 * dpi that Dpi keeps after its first successful read, so later calls share one value.
 */
#include "platform/gui/Blit.h"

#include <optional>

#include <QGuiApplication>
#include <QScreen>

namespace
{

struct ScreenDpi {
    int x = 96;
    int y = 96;
};

// Read once the screen exists; before the application is made the design dpi stands in, and
// is not kept.
ScreenDpi Dpi()
{
    static std::optional<ScreenDpi> kept;
    if (kept)
        return *kept;
    const QScreen* screen =
        QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
    if (!screen)
        return ScreenDpi{};
    kept = ScreenDpi{static_cast<int>(screen->logicalDotsPerInchX()),
                     static_cast<int>(screen->logicalDotsPerInchY())};
    return *kept;
}

} // namespace

void DrawHLine(plat::Dc& dc, COLORREF colour, int x1, int x2, int y)
{
    // The start pixel is drawn and the end pixel is not, in both directions: 2 to 5 fills 2, 3 and
    // 4, while 5 to 2 fills 5, 4 and 3.
    if (x1 <= x2)
        dc.FillSolidRect(RECT{x1, y, x2, y + 1}, colour);
    else
        dc.FillSolidRect(RECT{x2 + 1, y, x1 + 1, y + 1}, colour);
}

void TransparentBltDC(plat::Dc& dst, int x, int y, int w, int h, const plat::Dc& src, int sx,
                      int sy, COLORREF key)
{
    dst.KeyedBlt(x, y, w, h, src, sx, sy, key);
}

void TransparentBltDC(plat::Dc& dst, int x, int y, int w, int h, const plat::Bitmap& src, int sx,
                      int sy, COLORREF key)
{
    dst.KeyedBlt(x, y, w, h, src, sx, sy, key);
}

void TransparentBltBitmap(plat::Dc& dst, int x, int y, int w, int h, plat::Bitmap& bitmap,
                          COLORREF key)
{
    // Draw before the loop below: it overwrites the key pixels, and with a key other than black a
    // later blit would draw them.
    dst.KeyedBlt(x, y, w, h, bitmap, 0, 0, key);
    // Limited to the bitmap but not to the destination's clip, so key pixels that were clipped
    // away turn black too.
    const int cw = std::min(w, bitmap.Width()), ch = std::min(h, bitmap.Height());
    for (int by = 0; by < ch; ++by)
        for (int bx = 0; bx < cw; ++bx)
            if (bitmap.GetPixel(bx, by) == key)
                bitmap.SetPixel(bx, by, 0);
}

void MaskedBltDC(plat::Dc& dst, int x, int y, int w, int h, const plat::Dc& src,
                 const plat::Dc& mask, int sx, int sy)
{
    dst.MaskedBlt(x, y, w, h, src, mask, sx, sy);
}

void MaskedBltDC(plat::Dc& dst, int x, int y, int w, int h, const plat::Bitmap& src,
                 const plat::Bitmap& mask, int sx, int sy)
{
    dst.MaskedBlt(x, y, w, h, src, mask, sx, sy);
}

void TileBitmap(plat::Dc& dc, const RECT& rect, const plat::Bitmap& bitmap, COLORREF colour)
{
    if (bitmap.Width() == 0)
        dc.FillSolidRect(rect, colour);
    else
        dc.Tile(rect, bitmap);
}

void GetTextSize(SIZE& out, plat::Dc& dc, const plat::Font& font, std::string_view utf8)
{
    // A null old pointer means the default font, and selecting it again restores just that.
    const plat::Font* old = dc.SelectFont(&font);
    out = dc.GetTextExtent(utf8);
    dc.SelectFont(old);
}

int DpiScaleX(int n)
{
    // At 120 dpi, 10 gives 1200 / 96 = 12 and -10 gives -12.
    return plat::ScaleForDpi(n, Dpi().x);
}
int DpiScaleY(int n)
{
    return plat::ScaleForDpi(n, Dpi().y);
}
