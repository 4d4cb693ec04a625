/*
 * Holds one decoded PNG, filled from a file or from bytes through ReadPng, and paints it through a
 * Dc or flattens it onto a colour.
 */
#include "platform/gui/PngImage.h"

#include <QPainter>

#include "platform/core/Paths.h"
#include "platform/gui/PngReader.h"
#include "platform/gui/Resources.h"

namespace plat
{

bool PngImage::LoadFile(std::string_view path)
{
    const std::vector<std::uint8_t> bytes = ReadFileBytes(ResolveNoCase(path));
    return LoadBytes(bytes);
}

bool PngImage::LoadBytes(std::span<const std::uint8_t> bytes)
{
    auto image = ReadPng(bytes);
    // A failed decode also drops the image held before, so no stale picture stays behind a false
    // result.
    m_image = image ? *image : QImage();
    return image.has_value();
}

void PngImage::Draw(Dc& dc, const RECT& dst, const RECT& clip, bool smooth) const
{
    if (IsNull())
        return;
    const std::optional<RECT> oldClip = dc.GetClipRect();
    // The clip only narrows what the caller had set, and that earlier state, even having no clip,
    // is put back after drawing.
    dc.SetClipRect(oldClip ? IntersectRects(*oldClip, clip) : clip);
    dc.DrawImage(dst, m_image, RECT{0, 0, Width(), Height()}, smooth);
    if (oldClip)
        dc.SetClipRect(*oldClip);
    else
        dc.ResetClip();
}

void PngImage::Draw(Dc& dc, int x, int y, int w, int h) const
{
    if (!IsNull())
        dc.DrawImage(MakeRect(x, y, w, h), m_image, RECT{0, 0, Width(), Height()}, true);
}

Bitmap PngImage::ToBitmap(COLORREF background) const
{
    if (IsNull())
        return Bitmap();
    Bitmap out(Width(), Height(), background);
    QPainter p(&out.Image());
    p.drawImage(0, 0, m_image);
    p.end();
    return out;
}

} // namespace plat
