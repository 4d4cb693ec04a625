/*
 * Finds the usable face bitmaps of a folder and reads their tooltips. ListFaces collects the
 * bitmap files, sorts them, and then filters them by id, write permission and the caller's own
 * test until the limit is reached. The id taken from a file name is also the key under which
 * FaceRemark looks up the text.
 */
#include "framework/ChatFaces.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "platform/core/Paths.h"
#include "platform/core/Profile.h"
#include "platform/core/Text.h"

namespace fw
{
namespace
{

bool IsBitmapName(std::string_view name)
{
    if (name.size() < 4)
        return false;
    std::string ext(name.substr(name.size() - 4));
    // std::tolower is undefined for negative values, which a plain char can hold in a non-ASCII
    // name.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".bmp";
}

bool IsReadOnly(const std::filesystem::path& path)
{
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    // A file whose status cannot be read counts as read-only and is skipped.
    return error || (status.permissions() & std::filesystem::perms::owner_write) ==
                        std::filesystem::perms::none;
}

} // namespace

std::optional<int> FaceIdOfName(std::string_view fileName)
{
    // Digits are counted first because from_chars would also accept a minus sign. "12ab.bmp" gives
    // 12 and "007.bmp" gives 7.
    std::size_t digits = 0;
    while (digits < fileName.size() && fileName[digits] >= '0' && fileName[digits] <= '9')
        ++digits;
    int id = 0;
    const auto [end, error] = std::from_chars(fileName.data(), fileName.data() + digits, id);
    if (digits == 0 || error != std::errc() || id <= 0)
        return std::nullopt;
    return id;
}

std::vector<FaceFile> ListFaces(const std::string& folder,
                                const std::function<bool(const std::string& path)>& loads)
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // The hall's folder names are matched without regard to case.
    const std::string dir = plat::ResolveNoCase(folder);
    // With the error argument a folder that cannot be opened yields an empty list instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        if (entry.is_regular_file(error) && IsBitmapName(entry.path().filename().string()))
            files.push_back(entry.path());
    }
    // The search order of the folder is not stable here; the name order is.
    std::sort(files.begin(), files.end());
    // Names sort as text, so 10.bmp comes before 2.bmp. Two files with the same leading number
    // both stay in the list.
    std::vector<FaceFile> faces;
    for (const auto& path : files) {
        if (static_cast<int>(faces.size()) >= kMaxFaces)
            break;
        const std::optional<int> id = FaceIdOfName(path.filename().string());
        // The caller's test comes last, so it runs only for files that passed the other two.
        if (!id || IsReadOnly(path) || (loads && !loads(path.string())))
            continue;
        faces.push_back({*id, path.string()});
    }
    return faces;
}

std::string FaceRemark(const std::string& folder, int faceId)
{
    // The file name is appended directly, so `folder` has to end with a separator.
    const std::string remark =
        GetPrivateProfileString("Remark", std::to_string(faceId), "", folder + "face.ini");
    return std::string(plat::CutGbk(remark, 253));
}

} // namespace fw
