#pragma once

#include <string>
#include <string_view>

#include "platform/gui/Bitmap.h"

namespace plat
{

// The card-resource library ("dudiveriv.dll" in the hall's folder), loaded at run time like the
// system's LoadLibrary: pictures by resource id while it is loaded. Bitmaps it gave stay valid
// after Free. Not copyable.
class CardResLibrary
{
public:
    CardResLibrary() = default;
    ~CardResLibrary();
    CardResLibrary(const CardResLibrary&) = delete;
    CardResLibrary& operator=(const CardResLibrary&) = delete;

    // Loads the shared object (the name matched without regard to case); false when it is
    // missing or lacks the lookup function. Loading again frees the previous one first.
    bool Load(std::string_view path);
    void Free();
    bool IsLoaded() const { return m_find != nullptr; }
    // Null when not loaded, when the id is missing or its picture does not decode.
    Bitmap LoadBitmap(int id) const;

private:
    using FindFn = int (*)(int, const unsigned char**, unsigned*);
    void* m_handle = nullptr;
    FindFn m_find = nullptr;
};

} // namespace plat
