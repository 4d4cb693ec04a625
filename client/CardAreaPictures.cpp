/*
 * Serves pictures by number from a cache and turns to the library only on a miss.
 */
#include "client/CardAreaPictures.h"

namespace client
{

CardAreaPictures::CardAreaPictures(std::string library)
    : m_library(std::move(library))
{
}

const plat::Bitmap& CardAreaPictures::Get(int id) const
{
    if (const auto found = m_decoded.find(id); found != m_decoded.end())
        return found->second;
    if (!m_opened) {
        // Set before loading, so a failed load is not tried again.
        m_opened = true;
        m_lib.Load(m_library);
    }
    return m_decoded.emplace(id, m_lib.LoadBitmap(id)).first->second;
}

} // namespace client
