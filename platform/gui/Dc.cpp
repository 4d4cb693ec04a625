/*
 * Carries out the drawing calls on a borrowed 32-bit image by two routes that take turns. Text,
 * ellipses, wide lines and scaled images go through a QPainter that Painter() opens on demand with
 * the current origin and clip; fills, thin lines and plain copies write scan lines obtained from
 * Row(), which closes that painter first. Changing the origin or the clip closes it too, because
 * both are set only when it is opened. Direct writes take their bounds from DeviceRect(), and the
 * unscaled copies first reduce their arguments in ClipCopy() to one destination rectangle and an
 * offset to the source.
 */
#include "platform/gui/Dc.h"

#include <cstdlib>
#include <cstring>

#include <QFontMetrics>
#include <QPainter>

#include "platform/gui/Font.h"
#include "platform/gui/PixelLoops.h"

namespace plat
{
namespace
{

QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

QString Utf8(std::string_view s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Built on the first call and kept until the program ends, so the reference CurrentFont() hands
// out stays valid.
const Font& DefaultFont()
{
    static const Font font(DefaultGuiFont());
    return font;
}

// Centre wins over right and vertical centre over bottom when both bits are set; left and top are
// what remains when neither is. For example 0x25 (centre, vertical centre, single line) gives
// AlignHCenter, AlignVCenter, TextSingleLine and TextShowMnemonic.
int QtTextFlags(unsigned format)
{
    int flags = 0;
    if (format & DT_CENTER)
        flags |= Qt::AlignHCenter;
    else if (format & DT_RIGHT)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    if (format & DT_VCENTER)
        flags |= Qt::AlignVCenter;
    else if (format & DT_BOTTOM)
        flags |= Qt::AlignBottom;
    else
        flags |= Qt::AlignTop;
    // Single line takes precedence, so a word-break bit given with it has no effect.
    if (format & DT_SINGLELINE)
        flags |= Qt::TextSingleLine;
    else if (format & DT_WORDBREAK)
        flags |= Qt::TextWordWrap;
    // The bit is a negative one: without it an ampersand marks the next letter as a mnemonic
    // instead of being shown.
    if (!(format & DT_NOPREFIX))
        flags |= Qt::TextShowMnemonic;
    if (format & DT_NOCLIP)
        flags |= Qt::TextDontClip;
    return flags;
}

// Built from width and height because a RECT excludes its right and bottom edges, while QRect's
// corner form includes them and would come out one pixel larger each way.
QRect ToQRect(const RECT& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

} // namespace

Dc::Dc(Bitmap& target)
    : Dc(target.Image())
{
}

// An image of another depth is converted in place, so the caller's own image changes format; the
// row code reads and writes each pixel as one 32-bit word. Other 32-bit formats and null images
// are left as they are.
Dc::Dc(QImage& target)
    : m_target(&target)
{
    if (!m_target->isNull() && m_target->depth() != 32)
        *m_target = m_target->convertToFormat(QImage::Format_RGB32);
}

// Ending an open painter still touches the image, so the target has to outlive the context.
Dc::~Dc()
{
    EndPainter();
}

void Dc::EndPainter()
{
    if (m_painter) {
        m_painter->end();
        m_painter.reset();
    }
}

QPainter& Dc::Painter()
{
    if (!m_painter) {
        // Gives this image its own pixels before painting, so that copies sharing them are not
        // painted on.
        m_target->detach();
        m_painter = std::make_unique<QPainter>(m_target);
        // Set before the translation because the clip is already in image pixels. With an origin
        // of (10, 0), a clip starting at 30 would otherwise start at 40.
        if (m_clip)
            m_painter->setClipRect(ToQRect(*m_clip));
        m_painter->translate(m_origin.x, m_origin.y);
        m_painter->setRenderHint(QPainter::TextAntialiasing, true);
    }
    return *m_painter;
}

// The clip is kept in image pixels, so moving the origin does not move it; only later logical
// coordinates shift.
POINT Dc::SetViewportOrg(int x, int y)
{
    const POINT old = m_origin;
    EndPainter();
    m_origin = POINT{x, y};
    return old;
}

// Replaces an earlier clip instead of intersecting with it. With the origin at (10, 5), the
// logical rectangle (0, 0, 20, 20) is stored as (10, 5, 30, 25).
void Dc::SetClipRect(const RECT& logical)
{
    EndPainter();
    RECT r{logical.left + m_origin.x, logical.top + m_origin.y, logical.right + m_origin.x,
           logical.bottom + m_origin.y};
    m_clip = r;
}

void Dc::ResetClip()
{
    EndPainter();
    m_clip.reset();
}

// Converted back with the origin of this moment: a clip stored from 10 to 30 reads as 0 to 20
// under an origin of 10, but as 10 to 30 under 0. To restore a saved clip, set it under the same
// origin it was read with.
std::optional<RECT> Dc::GetClipRect() const
{
    if (!m_clip)
        return std::nullopt;
    return RECT{m_clip->left - m_origin.x, m_clip->top - m_origin.y, m_clip->right - m_origin.x,
                m_clip->bottom - m_origin.y};
}

COLORREF Dc::SetTextColor(COLORREF c)
{
    const COLORREF old = m_textColour;
    m_textColour = c;
    return old;
}

COLORREF Dc::SetBkColor(COLORREF c)
{
    const COLORREF old = m_bkColour;
    m_bkColour = c;
    return old;
}

BkMode Dc::SetBkMode(BkMode mode)
{
    const BkMode old = m_bkMode;
    m_bkMode = mode;
    return old;
}

// Only the pointer is kept, so the font must live for as long as it is selected here.
const Font* Dc::SelectFont(const Font* font)
{
    const Font* old = m_font;
    m_font = font;
    return old;
}

const Font& Dc::CurrentFont() const
{
    return m_font ? *m_font : DefaultFont();
}

void Dc::SelectPen(COLORREF colour, int width, PenStyle style)
{
    m_penColour = colour;
    // Widths of zero or less become 1, which sends LineTo down its exact one-pixel route.
    m_penWidth = width < 1 ? 1 : width;
    m_penStyle = style;
}

// Shifts by the origin, then cuts to the image and to the clip. With the origin at (10, 10) and a
// 100 x 100 image, (-20, 0, 5, 5) becomes (-10, 10, 15, 15) and then (0, 10, 15, 15). The direct
// pixel writers rely on this for their bounds and do no further checks.
RECT Dc::DeviceRect(const RECT& logical) const
{
    RECT r{logical.left + m_origin.x, logical.top + m_origin.y, logical.right + m_origin.x,
           logical.bottom + m_origin.y};
    r = IntersectRects(r, RECT{0, 0, Width(), Height()});
    if (m_clip)
        r = IntersectRects(r, *m_clip);
    return r;
}

// The row is in image pixels and is not checked, so callers take it from a clipped rectangle.
std::uint32_t* Dc::Row(int y)
{
    EndPainter();
    return reinterpret_cast<std::uint32_t*>(m_target->scanLine(y));
}

// Tests the image bounds only; a pixel outside the clip rectangle can still be read.
COLORREF Dc::GetPixel(int x, int y) const
{
    const int dx = x + m_origin.x, dy = y + m_origin.y;
    if (dx < 0 || dy < 0 || dx >= Width() || dy >= Height())
        return CLR_INVALID;
    return FromQRgb(reinterpret_cast<const std::uint32_t*>(m_target->constScanLine(dy))[dx]);
}

// Goes through a 1 x 1 rectangle, so a point off the image or outside the clip is dropped
// silently.
void Dc::SetPixel(int x, int y, COLORREF c)
{
    const RECT d = DeviceRect(MakeRect(x, y, 1, 1));
    if (!d.IsEmpty())
        Row(d.top)[d.left] = ToQRgb(c);
}

void Dc::FillSolidRect(const RECT& r, COLORREF c)
{
    const RECT d = DeviceRect(r);
    if (d.IsEmpty())
        return;
    const std::uint32_t v = ToQRgb(c);
    const PixelLoops& loops = Pixels();
    for (int y = d.top; y < d.bottom; ++y)
        loops.fill(Row(y) + d.left, d.Width(), v);
}

void Dc::FrameRect(const RECT& r, COLORREF c)
{
    if (r.IsEmpty())
        return;
    FillSolidRect(RECT{r.left, r.top, r.right, r.top + 1}, c);
    FillSolidRect(RECT{r.left, r.bottom - 1, r.right, r.bottom}, c);
    FillSolidRect(RECT{r.left, r.top, r.left + 1, r.bottom}, c);
    FillSolidRect(RECT{r.right - 1, r.top, r.right, r.bottom}, c);
}

// The top and left strips stop one pixel short, which gives the top-right and bottom-left corners
// to the second colour. In a 10 x 10 rectangle at (0, 0) the top strip covers x 0 to 8, and the
// right strip takes column 9 in full.
void Dc::Draw3dRect(const RECT& r, COLORREF topLeft, COLORREF bottomRight)
{
    if (r.IsEmpty())
        return;
    FillSolidRect(RECT{r.left, r.top, r.right - 1, r.top + 1}, topLeft);
    FillSolidRect(RECT{r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
    FillSolidRect(RECT{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
    FillSolidRect(RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
}

void Dc::FillEllipse(const RECT& r, COLORREF fill)
{
    QPainter& p = Painter();
    // The painter stays open for later calls, so the save and restore pair keeps this pen and
    // brush from leaking into them.
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(ToQColor(fill));
    p.drawEllipse(ToQRect(r));
    p.restore();
}

void Dc::LineTo(int x, int y)
{
    const POINT from = m_pos;
    // The position moves even with a null pen, so a chain of lines continues from the right point.
    m_pos = POINT{x, y};
    if (m_penStyle == PenStyle::Null)
        return;
    if (m_penWidth > 1) {
        QPainter& p = Painter();
        p.save();
        QPen pen(ToQColor(m_penColour), m_penWidth);
        // Qt's default square cap would lengthen the line by half its width at both ends.
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        p.drawLine(from.x, from.y, x, y);
        p.restore();
        return;
    }
    // Bresenham without the last point, as the system draws a one-pixel line.
    int cx = from.x, cy = from.y;
    const int dx = std::abs(x - cx), dy = -std::abs(y - cy);
    const int sx = cx < x ? 1 : -1, sy = cy < y ? 1 : -1;
    // The error term decides which axis steps. From (0, 0) to (3, 1), dx is 3, dy is -1 and err
    // starts at 2; the loop sets (0, 0), (1, 0) and (2, 1), then stops on reaching (3, 1). A line
    // to its own starting point sets nothing.
    int err = dx + dy;
    for (int n = 0; cx != x || cy != y; ++n) {
        // A dotted pen sets the even steps only, beginning with the first point.
        if (m_penStyle == PenStyle::Solid || n % 2 == 0)
            SetPixel(cx, cy, m_penColour);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            cx += sx;
        }
        if (e2 <= dx) {
            err += dx;
            cy += sy;
        }
    }
}

SIZE Dc::GetTextExtent(std::string_view utf8) const
{
    return CurrentFont().TextExtent(utf8);
}

void Dc::TextOut(int x, int y, std::string_view utf8)
{
    const Font& font = CurrentFont();
    const QString text = Utf8(utf8);
    const QFontMetrics fm(font.QtFont());
    QPainter& p = Painter();
    p.save();
    p.translate(x, y);
    // The escapement is in tenths of a degree, so 900 becomes a rotation of -90. The turn comes
    // after the translation and before the background fill, so text and background rotate together
    // about (x, y).
    if (font.Escapement() != 0)
        p.rotate(-font.Escapement() / 10.0); // the system turns counter-clockwise
    if (m_bkMode == BkMode::Opaque)
        p.fillRect(QRect(0, 0, fm.horizontalAdvance(text), fm.height()), ToQColor(m_bkColour));
    p.setFont(font.QtFont());
    p.setPen(ToQColor(m_textColour));
    // Qt places text by its baseline; moving down by the ascent puts the top of the cell at the
    // given point.
    p.drawText(QPoint(0, fm.ascent()), text);
    p.restore();
}

int Dc::DrawText(std::string_view utf8, RECT& rect, unsigned format)
{
    const Font& font = CurrentFont();
    const QFontMetrics fm(font.QtFont());
    QString text = Utf8(utf8);
    const int flags = QtTextFlags(format);
    // Shortened before any measuring, so DT_CALCRECT reports the extent of the elided text. The
    // limit is the width the rectangle has on entry.
    if ((format & DT_END_ELLIPSIS) && (format & DT_SINGLELINE))
        text = fm.elidedText(text, Qt::ElideRight, rect.Width(),
                             (format & DT_NOPREFIX) ? 0 : Qt::TextShowMnemonic);
    const QRect box = ToQRect(rect);
    if ((format & DT_CALCRECT) && (format & DT_SINGLELINE || !(format & DT_WORDBREAK)) &&
        !text.contains(QLatin1Char('\n'))) {
        // One line measures as the system measures it: advance width by cell height.
        rect.right = rect.left + fm.horizontalAdvance(text);
        rect.bottom = rect.top + fm.height();
        return fm.height();
    }
    if (format & DT_CALCRECT) {
        // Only word wrapping holds the text to the rectangle's width; otherwise width and height
        // are practically unlimited. The alignment bits are removed below so that the text is laid
        // out from the top-left corner of that huge box.
        const int width =
            (format & DT_WORDBREAK) && !(format & DT_SINGLELINE) ? box.width() : 0x3FFFFFFF;
        const QRect need = fm.boundingRect(
            QRect(box.left(), box.top(), width, 0x3FFFFFFF),
            flags & ~(Qt::AlignHCenter | Qt::AlignRight | Qt::AlignVCenter | Qt::AlignBottom),
            text);
        rect.right = rect.left + need.width();
        rect.bottom = rect.top + need.height();
        return need.height();
    }
    QPainter& p = Painter();
    p.save();
    p.setFont(font.QtFont());
    QRect drawn = fm.boundingRect(box, flags, text);
    // The background is held to the rectangle even where the text itself runs past it.
    if (m_bkMode == BkMode::Opaque)
        p.fillRect(drawn.intersected(box), ToQColor(m_bkColour));
    p.setPen(ToQColor(m_textColour));
    // Qt overwrites the measured rectangle with the one it really used, and the returned height
    // comes from that.
    p.drawText(box, flags, text, &drawn);
    p.restore();
    return drawn.height();
}

Dc::CopyArea Dc::ClipCopy(const QImage& src, POINT srcOrigin, int x, int y, int w, int h, int sx,
                          int sy) const
{
    CopyArea area;
    if (w <= 0 || h <= 0 || src.isNull())
        return area;
    // Clip the destination, then the source, moving both rectangles together.
    area.dx = sx + srcOrigin.x - (x + m_origin.x);
    area.dy = sy + srcOrigin.y - (y + m_origin.y);
    const RECT srcBounds{-area.dx, -area.dy, src.width() - area.dx, src.height() - area.dy};
    area.dst = IntersectRects(DeviceRect(MakeRect(x, y, w, h)), srcBounds);
    return area;
}

namespace
{

// The column is added after the cast and so counts pixels, not bytes; the image must have 32-bit
// pixels.
const std::uint32_t* SrcRow(const QImage& image, int y, int x)
{
    return reinterpret_cast<const std::uint32_t*>(image.constScanLine(y)) + x;
}

// A source that is the target itself is read from a copy, so a copy reads the pixels as they
// were before it began and the loops never see overlapping rows.
class Unshared
{
public:
    // Compares addresses, so only the very same QImage object is copied. A different object that
    // merely shares its pixels needs no copy, because writing through scanLine() detaches the
    // target first. An uncopied source must outlive this object.
    Unshared(const QImage& source, const QImage* target)
        : m_copy(&source == target ? source.copy() : QImage())
        , m_image(&source == target ? m_copy : source)
    {
    }
    // The reference may point at this object's own copy, so a duplicated object would refer into
    // the first one.
    Unshared(const Unshared&) = delete;
    Unshared& operator=(const Unshared&) = delete;
    const QImage& Image() const { return m_image; }

private:
    const QImage m_copy;
    const QImage& m_image;
};

} // namespace

void Dc::CopyFrom(const QImage& srcImage, POINT srcOrigin, int x, int y, int w, int h, int sx,
                  int sy, Rop rop)
{
    const CopyArea a = ClipCopy(srcImage, srcOrigin, x, y, w, h, sx, sy);
    if (a.dst.IsEmpty())
        return;
    const Unshared src(srcImage, m_target);
    const PixelLoops& loops = Pixels();
    // The operation is chosen once for the whole copy; anything but the three combining ones is a
    // plain copy.
    auto* const loop = rop == Rop::SrcAnd      ? loops.andRow
                       : rop == Rop::SrcPaint  ? loops.orRow
                       : rop == Rop::SrcInvert ? loops.xorRow
                                               : loops.copy;
    const int n = a.dst.Width();
    for (int row = a.dst.top; row < a.dst.bottom; ++row)
        loop(Row(row) + a.dst.left, SrcRow(src.Image(), row + a.dy, a.dst.left + a.dx), n);
}

void Dc::KeyedFrom(const QImage& src, POINT srcOrigin, int x, int y, int w, int h, int sx, int sy,
                   COLORREF key)
{
    const CopyArea a = ClipCopy(src, srcOrigin, x, y, w, h, sx, sy);
    if (a.dst.IsEmpty())
        return;
    const Unshared from(src, m_target);
    const std::uint32_t k = ToQRgb(key); // the key in the image's pixel order
    const PixelLoops& loops = Pixels();
    const int n = a.dst.Width();
    for (int row = a.dst.top; row < a.dst.bottom; ++row)
        loops.keyed(Row(row) + a.dst.left, SrcRow(from.Image(), row + a.dy, a.dst.left + a.dx), n,
                    k);
}

void Dc::MaskedFrom(const QImage& src, POINT srcOrigin, const QImage& mask, POINT maskOrigin, int x,
                    int y, int w, int h, int sx, int sy)
{
    // Source and mask are clipped separately because their origins and sizes may differ, and each
    // keeps its own offset. Only the overlap is drawn, so destination pixels that either of them
    // does not reach stay unchanged.
    CopyArea a = ClipCopy(src, srcOrigin, x, y, w, h, sx, sy);
    const CopyArea m = ClipCopy(mask, maskOrigin, x, y, w, h, sx, sy);
    a.dst = IntersectRects(a.dst, m.dst);
    if (a.dst.IsEmpty())
        return;
    const Unshared from(src, m_target);
    const Unshared through(mask, m_target);
    const PixelLoops& loops = Pixels();
    const int n = a.dst.Width();
    for (int row = a.dst.top; row < a.dst.bottom; ++row)
        loops.masked(Row(row) + a.dst.left, SrcRow(from.Image(), row + a.dy, a.dst.left + a.dx),
                     SrcRow(through.Image(), row + m.dy, a.dst.left + m.dx), n);
}

void Dc::KeyedBlt(int x, int y, int w, int h, const Dc& src, int sx, int sy, COLORREF key)
{
    KeyedFrom(src.Target(), src.m_origin, x, y, w, h, sx, sy, key);
}

void Dc::KeyedBlt(int x, int y, int w, int h, const Bitmap& src, int sx, int sy, COLORREF key)
{
    KeyedFrom(src.Image(), POINT{}, x, y, w, h, sx, sy, key);
}

void Dc::MaskedBlt(int x, int y, int w, int h, const Dc& src, const Dc& mask, int sx, int sy)
{
    MaskedFrom(src.Target(), src.m_origin, mask.Target(), mask.m_origin, x, y, w, h, sx, sy);
}

void Dc::MaskedBlt(int x, int y, int w, int h, const Bitmap& src, const Bitmap& mask, int sx,
                   int sy)
{
    MaskedFrom(src.Image(), POINT{}, mask.Image(), POINT{}, x, y, w, h, sx, sy);
}

// The first row of each tile row is laid out once, doubling what is already there; every row
// below the first tile height repeats the row one tile height above it. Those rows are opaque
// already, so they are copied as they are.
void Dc::Tile(const RECT& r, const Bitmap& tile)
{
    const RECT d = DeviceRect(r);
    if (d.IsEmpty() || tile.IsNull())
        return;
    const Unshared from(tile.Image(), m_target);
    const int tw = tile.Width(), th = tile.Height();
    // The % operator keeps the sign of its left operand, so points left of or above the origin
    // need the second step: for -3 and 8 it gives -3, then 5.
    auto mod = [](int v, int m) { return ((v % m) + m) % m; };
    const PixelLoops& loops = Pixels();
    const int width = d.Width();
    const int bx = mod(d.left - m_origin.x, tw);
    const int laidOut = std::min(d.top + th, d.bottom);
    for (int row = d.top; row < laidOut; ++row) {
        const std::uint32_t* s = SrcRow(from.Image(), mod(row - m_origin.y, th), 0);
        std::uint32_t* t = Row(row) + d.left;
        // One period of the pattern, then copies of what is done, a multiple of it each time.
        const int head = std::min(tw - bx, width);
        // With a tile 8 wide, bx = 3 and a width of 20, tile columns 3 to 7 go to 0 to 4 and
        // columns 0 to 2 to 5 to 7. The loop below then copies 8 pixels to reach 16, and the last
        // 4 to reach 20. What is done stays a multiple of the tile width until the end, so the
        // pattern keeps its phase.
        loops.copy(t, s + bx, head);
        loops.copy(t + head, s, std::min(bx, width - head));
        for (int done = std::min(tw, width); done < width; done *= 2)
            loops.copy(t + done, t, std::min(done, width - done));
    }
    const std::size_t bytes = static_cast<std::size_t>(width) * sizeof(std::uint32_t);
    // Runs only when the area is taller than one tile, so the row one tile height up is inside the
    // area and already filled.
    for (int row = laidOut; row < d.bottom; ++row)
        std::memcpy(Row(row) + d.left, Row(row - th) + d.left, bytes);
}

void Dc::BitBlt(int x, int y, int w, int h, const Dc& src, int sx, int sy, Rop rop)
{
    CopyFrom(src.Target(), src.m_origin, x, y, w, h, sx, sy, rop);
}

void Dc::BitBlt(int x, int y, int w, int h, const Bitmap& src, int sx, int sy, Rop rop)
{
    CopyFrom(src.Image(), POINT{}, x, y, w, h, sx, sy, rop);
}

void Dc::StretchBlt(int x, int y, int w, int h, const Bitmap& src, int sx, int sy, int sw, int sh,
                    bool smooth)
{
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0 || src.IsNull())
        return;
    // Without scaling, the direct copy gives exact pixels and avoids opening a painter.
    if (w == sw && h == sh) {
        BitBlt(x, y, w, h, src, sx, sy);
        return;
    }
    QPainter& p = Painter();
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    // Source mode replaces the destination pixels instead of blending over them.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QRect(x, y, w, h), src.Image(), QRect(sx, sy, sw, sh));
    p.restore();
}

void Dc::StretchBlt(int x, int y, int w, int h, const Dc& src, int sx, int sy, int sw, int sh,
                    bool smooth)
{
    const QImage& image = src.Target();
    // The source's origin is added here because the overload for a bitmap takes plain image
    // coordinates.
    StretchBlt(x, y, w, h, Bitmap(image), sx + src.m_origin.x, sy + src.m_origin.y, sw, sh, smooth);
}

void Dc::DrawImage(const RECT& dst, const QImage& image, const RECT& src, bool smooth,
                   double opacity)
{
    if (dst.IsEmpty() || src.IsEmpty() || image.isNull())
        return;
    QPainter& p = Painter();
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    // Applies until the restore below, so the opacity does not carry over to the next painter
    // call.
    p.setOpacity(opacity);
    p.drawImage(ToQRect(dst), image, ToQRect(src));
    p.restore();
}

} // namespace plat
