#pragma once

#include <string_view>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Dc.h"
#include "platform/gui/Font.h"
#include "platform/gui/GdiTypes.h"

// The framework's drawing and scaling helpers, as the system's code calls them.

// A one-pixel line of the colour from (x1, y) to (x2, y), the end point excluded.
void DrawHLine(plat::Dc& dc, COLORREF colour, int x1, int x2, int y);

// Colour-keyed copy: the source's pixels of the key colour leave the destination unchanged.
void TransparentBltDC(plat::Dc& dst, int x, int y, int w, int h, const plat::Dc& src, int sx,
                      int sy, COLORREF key);
// The same with a bitmap as the source (a memory context with the bitmap selected).
void TransparentBltDC(plat::Dc& dst, int x, int y, int w, int h, const plat::Bitmap& src, int sx,
                      int sy, COLORREF key);
// The same from a bitmap whose origin is the source origin. Like the system's, it changes the
// bitmap: its key-coloured pixels in the copied w x h become black (every caller keys on black).
void TransparentBltBitmap(plat::Dc& dst, int x, int y, int w, int h, plat::Bitmap& bitmap,
                          COLORREF key);
// Copy through a monochrome mask read at the source's (sx, sy): white keeps the destination,
// black copies the source.
void MaskedBltDC(plat::Dc& dst, int x, int y, int w, int h, const plat::Dc& src,
                 const plat::Dc& mask, int sx, int sy);
void MaskedBltDC(plat::Dc& dst, int x, int y, int w, int h, const plat::Bitmap& src,
                 const plat::Bitmap& mask, int sx, int sy);
// Fills the rectangle with the bitmap repeated, anchored to the context's origin; a null bitmap
// fills it with the colour.
void TileBitmap(plat::Dc& dc, const RECT& rect, const plat::Bitmap& bitmap, COLORREF colour);
// The text's extent with the font selected into the context (the previous font comes back).
void GetTextSize(SIZE& out, plat::Dc& dc, const plat::Font& font, std::string_view utf8);

// Design pixels at 96 dpi to screen pixels: n x the screen's logical dpi / 96, truncated toward
// zero. The screen's dpi is read once, on first use (96 without a screen).
int DpiScaleX(int n);
int DpiScaleY(int n);

namespace plat
{
// The scaling itself, for a given dpi.
constexpr int ScaleForDpi(int n, int dpi)
{
    return static_cast<int>(static_cast<long long>(n) * dpi / 96);
}
} // namespace plat
