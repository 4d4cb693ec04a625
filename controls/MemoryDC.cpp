/*
 * Redirects drawing into an image through a shifted origin and copies the result back on
 * destruction, so the target must outlive this object.
 */
#include "controls/MemoryDC.h"

namespace
{

QImage OffscreenImage(const RECT& rect)
{
    // A QImage of zero size is null and cannot be painted on.
    QImage image(std::max(1, rect.Width()), std::max(1, rect.Height()), QImage::Format_RGB32);
    image.fill(0);
    return image;
}

} // namespace

CMemoryDC::CMemoryDC(plat::Dc& target, const RECT& rect)
    : ctl::MemoryDcImage{OffscreenImage(rect)}
    , plat::Dc(m_image)
    , m_target(target)
    , m_rect(rect)
{
    SetViewportOrg(-rect.left, -rect.top);
}

CMemoryDC::~CMemoryDC()
{
    if (!m_rect.IsEmpty())
        m_target.BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), *this,
                        m_rect.left, m_rect.top);
}
