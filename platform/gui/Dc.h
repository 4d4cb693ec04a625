#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include <QImage>

#include "platform/gui/Bitmap.h"
#include "platform/gui/GdiTypes.h"

class QPainter;

namespace plat
{

class Font;

enum class BkMode { Transparent, Opaque };
enum class PenStyle { Solid, Dot, Null };

// Raster operations of the plain copies.
enum class Rop {
    SrcCopy,   // dst = src
    SrcAnd,    // dst &= src
    SrcPaint,  // dst |= src
    SrcInvert, // dst ^= src
};

// DrawText format bits, with the system's values.
inline constexpr unsigned DT_LEFT = 0x0;
inline constexpr unsigned DT_CENTER = 0x1;
inline constexpr unsigned DT_RIGHT = 0x2;
inline constexpr unsigned DT_VCENTER = 0x4;
inline constexpr unsigned DT_BOTTOM = 0x8;
inline constexpr unsigned DT_WORDBREAK = 0x10;
inline constexpr unsigned DT_SINGLELINE = 0x20;
inline constexpr unsigned DT_NOCLIP = 0x100;
inline constexpr unsigned DT_CALCRECT = 0x400;
inline constexpr unsigned DT_NOPREFIX = 0x800;
inline constexpr unsigned DT_END_ELLIPSIS = 0x8000;

// A device context: the system's drawing calls over one 32-bit image, a window's back buffer or
// a bitmap, which the context borrows. Coordinates are logical: the viewport origin is added to
// reach the image, and tiling is anchored to that origin. Every call clips to the image and to
// the clip rectangle. Text goes through QPainter; fills, lines of width 1 and copies write pixels
// directly so they are exact. Not copyable; use on the UI thread only.
class Dc
{
public:
    explicit Dc(Bitmap& target);
    explicit Dc(QImage& target);
    ~Dc();
    Dc(const Dc&) = delete;
    Dc& operator=(const Dc&) = delete;

    QImage& Target() { return *m_target; }
    const QImage& Target() const { return *m_target; }
    int Width() const { return m_target->width(); }
    int Height() const { return m_target->height(); }

    // Logical (0, 0) lands on the image's point (x, y). Returns the previous origin.
    POINT SetViewportOrg(int x, int y);
    POINT GetViewportOrg() const { return m_origin; }
    // Logical rectangle; drawing outside it leaves the image alone. ResetClip removes it.
    void SetClipRect(const RECT& logical);
    void ResetClip();
    std::optional<RECT> GetClipRect() const;

    COLORREF SetTextColor(COLORREF c);
    COLORREF GetTextColor() const { return m_textColour; }
    COLORREF SetBkColor(COLORREF c);
    COLORREF GetBkColor() const { return m_bkColour; }
    BkMode SetBkMode(BkMode mode);
    // The font stays the caller's; returns the previous one (null: the default GUI font).
    const Font* SelectFont(const Font* font);
    const Font& CurrentFont() const;
    void SelectPen(COLORREF colour, int width = 1, PenStyle style = PenStyle::Solid);

    COLORREF GetPixel(int x, int y) const;
    void SetPixel(int x, int y, COLORREF c);
    void FillSolidRect(const RECT& r, COLORREF c);
    void FillSolidRect(int x, int y, int w, int h, COLORREF c)
    {
        FillSolidRect(MakeRect(x, y, w, h), c);
    }
    // One-pixel frame inside the rectangle.
    void FrameRect(const RECT& r, COLORREF c);
    // Top and left edges in one colour, bottom and right in the other (one pixel, inside).
    void Draw3dRect(const RECT& r, COLORREF topLeft, COLORREF bottomRight);
    void FillEllipse(const RECT& r, COLORREF fill);

    // Lines with the selected pen; the end point is not drawn.
    void MoveTo(int x, int y) { m_pos = POINT{x, y}; }
    void LineTo(int x, int y);

    // Text at (x, y), the top-left corner of its cell, rotated by the font's escapement about
    // that point. An opaque background fills the text's cell first.
    void TextOut(int x, int y, std::string_view utf8);
    SIZE GetTextExtent(std::string_view utf8) const;
    // Text in a rectangle with DT_ flags. With DT_CALCRECT nothing is drawn and the rectangle's
    // right and bottom become the text's extent. Returns the text height.
    int DrawText(std::string_view utf8, RECT& rect, unsigned format);

    void BitBlt(int x, int y, int w, int h, const Dc& src, int sx, int sy, Rop rop = Rop::SrcCopy);
    void BitBlt(int x, int y, int w, int h, const Bitmap& src, int sx, int sy,
                Rop rop = Rop::SrcCopy);
    // Stretches the source rectangle onto the destination rectangle; smooth filters the scale.
    void StretchBlt(int x, int y, int w, int h, const Bitmap& src, int sx, int sy, int sw, int sh,
                    bool smooth = false);
    void StretchBlt(int x, int y, int w, int h, const Dc& src, int sx, int sy, int sw, int sh,
                    bool smooth = false);
    // Colour-keyed copy: source pixels of the key colour leave the destination as it is.
    void KeyedBlt(int x, int y, int w, int h, const Dc& src, int sx, int sy, COLORREF key);
    void KeyedBlt(int x, int y, int w, int h, const Bitmap& src, int sx, int sy, COLORREF key);
    // Copy through a mask read at the source's (sx, sy): where the mask is white the destination
    // stays, elsewhere (black) the source is copied.
    void MaskedBlt(int x, int y, int w, int h, const Dc& src, const Dc& mask, int sx, int sy);
    void MaskedBlt(int x, int y, int w, int h, const Bitmap& src, const Bitmap& mask, int sx,
                   int sy);
    // Fills the rectangle with the bitmap repeated, anchored to the logical origin: the point
    // (x, y) shows the bitmap's pixel (x mod width, y mod height).
    void Tile(const RECT& r, const Bitmap& tile);
    // An image with alpha, blended over the destination; `opacity` scales its alpha.
    void DrawImage(const RECT& dst, const QImage& image, const RECT& src, bool smooth,
                   double opacity = 1.0);

    // Direct access for drawing the calls above do not cover. The painter is set up with the
    // origin and clip; it ends before the next pixel call.
    QPainter& Painter();
    // Logical rectangle -> image pixels it covers after the clip (may be empty).
    RECT DeviceRect(const RECT& logical) const;

private:
    void EndPainter();
    // Image scan line for writing; ends the painter first so the pixels stay in one buffer.
    std::uint32_t* Row(int y);
    // Where a copy of w x h from a source image lands: the destination rectangle in image pixels
    // after every clip, and the offset from it to the source's pixels.
    struct CopyArea {
        RECT dst;
        int dx = 0;
        int dy = 0;
    };
    CopyArea ClipCopy(const QImage& src, POINT srcOrigin, int x, int y, int w, int h, int sx,
                      int sy) const;
    void CopyFrom(const QImage& srcImage, POINT srcOrigin, int x, int y, int w, int h, int sx,
                  int sy, Rop rop);
    void KeyedFrom(const QImage& src, POINT srcOrigin, int x, int y, int w, int h, int sx, int sy,
                   COLORREF key);
    void MaskedFrom(const QImage& src, POINT srcOrigin, const QImage& mask, POINT maskOrigin, int x,
                    int y, int w, int h, int sx, int sy);

    QImage* m_target;
    std::unique_ptr<QPainter> m_painter;
    POINT m_origin;
    std::optional<RECT> m_clip; // device coordinates
    COLORREF m_textColour = 0;
    COLORREF m_bkColour = RGB(255, 255, 255);
    BkMode m_bkMode = BkMode::Opaque;
    const Font* m_font = nullptr;
    COLORREF m_penColour = 0;
    int m_penWidth = 1;
    PenStyle m_penStyle = PenStyle::Solid;
    POINT m_pos;
};

} // namespace plat
