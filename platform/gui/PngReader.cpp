#include "platform/gui/PngReader.h"

#include <csetjmp>
#include <cstring>
#include <vector>

#include <png.h>

#include "platform/gui/BmpReader.h"

namespace plat
{
namespace
{

struct MemorySource {
    std::span<const std::uint8_t> bytes;
    std::size_t offset = 0;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t n)
{
    auto* src = static_cast<MemorySource*>(png_get_io_ptr(png));
    if (n > src->bytes.size() - src->offset)
        png_error(png, "short PNG");
    std::memcpy(out, src->bytes.data() + src->offset, n);
    src->offset += n;
}

// libpng reports errors by longjmp; warnings are of no interest to a loader.
void OnError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}

// Owns the read structures so every exit, the longjmp one included, frees them.
struct PngReadGuard {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngReadGuard() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// Runs the libpng calls; the objects it fills live in the caller's frame, so a longjmp out of
// libpng leaves nothing of this frame half-changed.
bool Decode(PngReadGuard& guard, MemorySource& source, QImage& image, std::vector<png_bytep>& rows)
{
    if (setjmp(png_jmpbuf(guard.png)))
        return false;

    png_set_read_fn(guard.png, &source, ReadFromMemory);
    png_set_user_limits(guard.png, kMaxBmpSide, kMaxBmpSide);
    png_read_info(guard.png, guard.info);
    const png_uint_32 width = png_get_image_width(guard.png, guard.info);
    const png_uint_32 height = png_get_image_height(guard.png, guard.info);
    if (static_cast<std::int64_t>(width) * height > kMaxBmpPixels)
        return false;

    // Everything becomes 8-bit B, G, R, A bytes: QImage's ARGB32 in memory on little-endian.
    const int colourType = png_get_color_type(guard.png, guard.info);
    png_set_strip_16(guard.png);
    png_set_packing(guard.png);
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(guard.png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_expand_gray_1_2_4_to_8(guard.png);
        png_set_gray_to_rgb(guard.png);
    }
    if (png_get_valid(guard.png, guard.info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(guard.png);
    png_set_filler(guard.png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(guard.png);
    png_set_interlace_handling(guard.png);
    png_read_update_info(guard.png, guard.info);

    image = QImage(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32);
    if (image.isNull())
        return false;
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = image.scanLine(static_cast<int>(y));
    png_read_image(guard.png, rows.data());
    png_read_end(guard.png, nullptr);
    return true;
}

} // namespace

std::optional<QImage> ReadPng(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0)
        return std::nullopt;
    PngReadGuard guard;
    guard.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (!guard.png)
        return std::nullopt;
    guard.info = png_create_info_struct(guard.png);
    if (!guard.info)
        return std::nullopt;
    MemorySource source{bytes, 0};
    QImage image;
    std::vector<png_bytep> rows;
    if (!Decode(guard, source, image, rows))
        return std::nullopt;
    return image;
}

} // namespace plat
