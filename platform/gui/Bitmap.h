#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include <QImage>

#include "platform/gui/GdiTypes.h"

namespace plat
{

// A bitmap of the system: 32-bit pixels without alpha (QImage::Format_RGB32). It is a value;
// copies share their pixels until one of them is written (Qt's implicit sharing), so returning
// one hands ownership to the caller. A default-constructed bitmap is null: width and height 0,
// and drawing it draws nothing.
class Bitmap
{
public:
    Bitmap() = default;
    // A w x h bitmap filled with the colour; null for a size of 0 or less.
    Bitmap(int w, int h, COLORREF fill = 0);
    // Takes any QImage and converts it to the bitmap format (alpha is dropped).
    explicit Bitmap(const QImage& image);

    bool IsNull() const { return m_image.isNull(); }
    int Width() const { return m_image.width(); }
    int Height() const { return m_image.height(); }
    SIZE Size() const { return SIZE{Width(), Height()}; }

    // CLR_INVALID outside the bitmap.
    COLORREF GetPixel(int x, int y) const;
    void SetPixel(int x, int y, COLORREF colour);

    const QImage& Image() const { return m_image; }
    QImage& Image() { return m_image; }

private:
    QImage m_image;
};

constexpr std::uint32_t ToQRgb(COLORREF c)
{
    return 0xFF000000u | (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
           (static_cast<std::uint32_t>(GetGValue(c)) << 8) |
           static_cast<std::uint32_t>(GetBValue(c));
}
constexpr COLORREF FromQRgb(std::uint32_t argb)
{
    return RGB(static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
               static_cast<int>(argb & 0xFF));
}

// A BMP file or resource (with or without the 14-byte file header), or a PNG: a null bitmap when
// the bytes are no picture this layer reads.
Bitmap LoadBitmapBytes(std::span<const std::uint8_t> bytes);
// The file's picture, the name matched without regard to case; null when missing or unreadable.
Bitmap LoadBitmapFile(std::string_view path);
// The program's numbered bitmap resource (res/bitmap/<id>.bmp); null when there is none.
Bitmap LoadResourceBitmap(int id);

} // namespace plat
