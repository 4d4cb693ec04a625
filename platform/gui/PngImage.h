#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include <QImage>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Dc.h"
#include "platform/gui/GdiTypes.h"

namespace plat
{

// The imaging kit's PNG image as the table uses it: loaded from a file, drawn scaled with its
// alpha, and turned into a bitmap for colour-keyed copies. An image that did not load is empty,
// and drawing it draws nothing.
class PngImage
{
public:
    PngImage() = default;
    // False (and empty) when the file is missing or no valid PNG.
    bool LoadFile(std::string_view path);
    bool LoadBytes(std::span<const std::uint8_t> bytes);

    bool IsNull() const { return m_image.isNull(); }
    int Width() const { return m_image.width(); }
    int Height() const { return m_image.height(); }
    const QImage& Image() const { return m_image; }

    // The whole image scaled into dst, blended by its alpha, changing only pixels inside clip;
    // smooth filters the scaling.
    void Draw(Dc& dc, const RECT& dst, const RECT& clip, bool smooth) const;
    // The whole image at (x, y) scaled to w x h, blended by its alpha, smoothed.
    void Draw(Dc& dc, int x, int y, int w, int h) const;
    // The image over a background colour as a bitmap (the kit's device-independent bitmap):
    // transparent pixels take the background, so a copy keyed on it leaves them out.
    Bitmap ToBitmap(COLORREF background = RGB(255, 255, 255)) const;

private:
    QImage m_image; // ARGB32, straight alpha
};

} // namespace plat
