/*
 * Loads the card library at run time and asks its lookup function for picture bytes, which are
 * decoded at once. The handle and the function pointer are set and cleared together, so testing
 * m_find is enough to know that the library is usable.
 */
#include "platform/gui/CardResLibrary.h"

#include <dlfcn.h>

#include "cardres/CardPack.h"
#include "platform/core/Paths.h"

namespace plat
{

CardResLibrary::~CardResLibrary()
{
    Free();
}

bool CardResLibrary::Load(std::string_view path)
{
    Free();
    const std::string resolved = ResolveNoCase(path);
    m_handle = dlopen(resolved.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle)
        return false;
    m_find = reinterpret_cast<FindFn>(dlsym(m_handle, kCardResFindSymbol));
    // Without the lookup function the library is closed again, so a failed load leaves the object
    // empty.
    if (!m_find)
        Free();
    return m_find != nullptr;
}

void CardResLibrary::Free()
{
    if (m_handle)
        dlclose(m_handle);
    m_handle = nullptr;
    m_find = nullptr;
}

Bitmap CardResLibrary::LoadBitmap(int id) const
{
    const unsigned char* data = nullptr;
    unsigned size = 0;
    if (!m_find || m_find(id, &data, &size) != 1 || !data)
        return Bitmap();
    // The decoders copy the pixels, so the bitmap outlives the library.
    return LoadBitmapBytes(std::span<const std::uint8_t>(data, size));
}

} // namespace plat
