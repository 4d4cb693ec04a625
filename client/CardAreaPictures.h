#pragma once

#include <string>
#include <unordered_map>

#include "platform/gui/Bitmap.h"
#include "platform/gui/CardResLibrary.h"

namespace client
{

// The pictures of the card-resource library, each decoded the first time it is asked for:
// decoding every face, back and mask up front was a good share of the program's start-up, and a
// table shows few of them until the first deal. Bitmaps stay valid for the object's life.
class CardAreaPictures
{
public:
    explicit CardAreaPictures(std::string library);
    CardAreaPictures(const CardAreaPictures&) = delete;
    CardAreaPictures& operator=(const CardAreaPictures&) = delete;

    // A null bitmap when the library or the picture is missing or does not decode.
    const plat::Bitmap& Get(int id) const;

private:
    std::string m_library;
    mutable plat::CardResLibrary m_lib;
    mutable bool m_opened = false;
    mutable std::unordered_map<int, plat::Bitmap> m_decoded; // nodes stay put as it grows
};

} // namespace client
