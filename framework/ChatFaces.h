#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The faces of the face folder and the picker's grid. A face is a bitmap (*.bmp, any case) whose
// name begins with a decimal number above 0: that number is its id. Read-only files are skipped.
namespace fw
{

constexpr int kMaxFaces = 256;
constexpr int kFaceCell = 24;
constexpr int kFaceColumns = 10;

struct FaceFile {
    int id = 0;
    std::string path;
};

// The id a file name gives, or nullopt (no leading number, 0, or a number beyond int).
std::optional<int> FaceIdOfName(std::string_view fileName);

// The faces of `folder` by name, at most 256 of those that `loads` accepts (all when empty).
std::vector<FaceFile> ListFaces(const std::string& folder,
                                const std::function<bool(const std::string& path)>& loads = {});

// The tooltip of a face: [Remark] of face.ini in the folder, at most 253 bytes.
std::string FaceRemark(const std::string& folder, int faceId);

// Width and height of the picker for `count` faces: 10 cells of 24 a row.
inline int FacePickerWidth()
{
    return kFaceColumns * kFaceCell;
}
inline int FacePickerHeight(int count)
{
    return kFaceCell * ((count + kFaceColumns - 1) / kFaceColumns);
}

} // namespace fw
