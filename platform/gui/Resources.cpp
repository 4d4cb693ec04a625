/*
 * Maps a resource kind and number to a path in the compiled-in resources and reads whole files
 * into memory, with empty results standing for failure.
 */
#include "platform/gui/Resources.h"

#include <array>

#include <QFile>

namespace plat
{
namespace
{

struct KindInfo {
    const char* folder;
    std::array<const char*, 2> extensions;
};

KindInfo Info(ResourceKind kind)
{
    switch (kind) {
    case ResourceKind::Bitmap:
        return {"bitmap", {".bmp", ".png"}};
    case ResourceKind::Sound:
        // The array has two slots, so a kind with one extension repeats it.
        return {"sound", {".wav", ".wav"}};
    case ResourceKind::Icon:
        return {"icon", {".png", ".ico"}};
    case ResourceKind::Png:
        return {"png", {".png", ".png"}};
    }
    return {"", {"", ""}};
}

} // namespace

std::string ResourcePath(ResourceKind kind, int id)
{
    const KindInfo info = Info(kind);
    // The first existing file wins: bitmap 267 is looked for as 267.bmp, then as 267.png.
    for (const char* ext : info.extensions) {
        const std::string path =
            std::string(":/res/") + info.folder + "/" + std::to_string(id) + ext;
        if (QFile::exists(QString::fromStdString(path)))
            return path;
    }
    return {};
}

std::vector<std::uint8_t> ReadResource(ResourceKind kind, int id)
{
    const std::string path = ResourcePath(kind, id);
    return path.empty() ? std::vector<std::uint8_t>{} : ReadFileBytes(path);
}

std::vector<std::uint8_t> ReadFileBytes(std::string_view path)
{
    QFile file(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = file.size();
    // The sign is tested before the cast, which would turn a negative size into a huge one. An
    // empty file gives the same result as a missing one.
    if (size <= 0 || static_cast<std::uint64_t>(size) > kMaxFileBytes)
        return {};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // A short read discards everything, so callers never get part of a file.
    if (file.read(reinterpret_cast<char*>(bytes.data()), size) != size)
        return {};
    return bytes;
}

} // namespace plat
