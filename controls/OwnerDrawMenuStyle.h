#pragma once

#include <QProxyStyle>
#include <QSize>

#include "platform/gui/GdiTypes.h"

class COwnerDrawMenu;
class QMenu;

namespace ctl
{

// Size of one item: a separator is 0 wide and half a menu line high; any other item is its text
// plus twice the icon width plus 1 wide and at least a menu line (and the icon plus 4) high.
QSize MeasureMenuItem(bool separator, int textWidth, int iconWidth, int iconHeight, int lineHeight);

// The flat look is used when the menu face colour differs from the menu colour.
bool UseFlatMenuLook();

// Lightening by f moves every channel c to trunc(c + f (255 - c)); a factor outside (0, 1] leaves
// the colour as it is.
COLORREF Lighten(COLORREF colour, double factor);

// Draws the items of our menus with the owner-drawn geometry: an icon column of the icon width,
// the text from 9 px past it, the accelerator right-aligned one icon width before the edge.
class OwnerDrawMenuStyle : public QProxyStyle
{
public:
    explicit OwnerDrawMenuStyle(bool flat, int iconWidth = 16, int iconHeight = 15,
                                int lineHeight = 19);

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;

    bool Flat() const { return m_flat; }

private:
    bool m_flat;
    int m_iconWidth;
    int m_iconHeight;
    int m_lineHeight;
};

// Builds the Qt menu of a menu level (commands in the actions' data), drawn in `style`.
void FillQMenu(const COwnerDrawMenu& model, QMenu& menu, QStyle& style);

} // namespace ctl
