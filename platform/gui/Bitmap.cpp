/*
 * Pixel access for the bitmap value, and the loaders that turn bytes, files and resources into
 * one. The file and resource loaders only fetch bytes; LoadBitmapBytes then tries the BMP reader
 * and after it the PNG reader. Input that neither accepts ends as a null bitmap.
 */
#include "platform/gui/Bitmap.h"

#include <string>

#include <QFile>

#include "platform/core/Paths.h"
#include "platform/gui/BmpReader.h"
#include "platform/gui/PngReader.h"
#include "platform/gui/Resources.h"

namespace plat
{

Bitmap::Bitmap(int w, int h, COLORREF fill)
{
    if (w <= 0 || h <= 0)
        return;
    m_image = QImage(w, h, QImage::Format_RGB32);
    m_image.fill(ToQRgb(fill));
}

Bitmap::Bitmap(const QImage& image)
    : m_image(image.format() == QImage::Format_RGB32 ? image
                                                     : image.convertToFormat(QImage::Format_RGB32))
{
}

COLORREF Bitmap::GetPixel(int x, int y) const
{
    // A null bitmap has width and height 0, so this test also turns away each coordinate on it
    // before a row is read.
    if (x < 0 || y < 0 || x >= Width() || y >= Height())
        return CLR_INVALID;
    return FromQRgb(reinterpret_cast<const std::uint32_t*>(m_image.constScanLine(y))[x]);
}

void Bitmap::SetPixel(int x, int y, COLORREF colour)
{
    if (x < 0 || y < 0 || x >= Width() || y >= Height())
        return;
    // The non-const scanLine separates shared pixels first, so copies of this bitmap keep their
    // old colour.
    reinterpret_cast<std::uint32_t*>(m_image.scanLine(y))[x] = ToQRgb(colour);
}

Bitmap LoadBitmapBytes(std::span<const std::uint8_t> bytes)
{
    if (auto bmp = ReadBmp(bytes))
        return Bitmap(*bmp);
    if (auto png = ReadPng(bytes))
        return Bitmap(*png);
    return Bitmap();
}

Bitmap LoadBitmapFile(std::string_view path)
{
    const std::vector<std::uint8_t> bytes = ReadFileBytes(ResolveNoCase(path));
    return bytes.empty() ? Bitmap() : LoadBitmapBytes(bytes);
}

Bitmap LoadResourceBitmap(int id)
{
    const std::vector<std::uint8_t> bytes = ReadResource(ResourceKind::Bitmap, id);
    return bytes.empty() ? Bitmap() : LoadBitmapBytes(bytes);
}

} // namespace plat
