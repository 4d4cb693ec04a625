#pragma once

#include <QImage>

#include "platform/gui/Dc.h"

namespace ctl
{
// Holds the off-screen picture so that it exists before the context that draws into it.
struct MemoryDcImage {
    QImage m_image;
};
} // namespace ctl

// An off-screen context over a rectangle of a target: drawing at the target's coordinates lands
// in a bitmap of the rectangle's size, which the destructor copies to the target at once.
class CMemoryDC : private ctl::MemoryDcImage, public plat::Dc
{
public:
    CMemoryDC(plat::Dc& target, const RECT& rect);
    ~CMemoryDC();
    CMemoryDC(const CMemoryDC&) = delete;
    CMemoryDC& operator=(const CMemoryDC&) = delete;

private:
    plat::Dc& m_target;
    RECT m_rect;
};
