/*
 * Builds Qt menus from menu levels and sizes and paints their items in the owner-drawn geometry.
 * FillQMenu copies a level into a QMenu, putting commands, states, images and fonts into its
 * actions; Qt then asks sizeFromContents for an item's room and drawControl for its pixels. Both
 * work from the same icon size, so a changed offset in the drawing may need a matching change in
 * MeasureMenuItem. Elements other than menu items go on to QProxyStyle.
 */
#include "controls/OwnerDrawMenuStyle.h"

#include <QMenu>
#include <QPainter>
#include <QStyleOptionMenuItem>

#include "controls/ButtonLook.h"
#include "controls/OwnerDrawMenu.h"
#include "controls/SysColours.h"
#include "platform/gui/Bitmap.h"

namespace ctl
{
namespace
{

constexpr COLORREF kGreyText = 0x808080;

QColor Q(COLORREF c)
{
    return QColor(plat::ToQRgb(c));
}

COLORREF Sys(int index)
{
    return GetSysColor(index);
}

// Windows rectangles: right and bottom exclusive.
void Fill(QPainter& p, int l, int t, int r, int b, COLORREF c)
{
    // Empty or inverted rectangles draw nothing, so callers need not check for narrow items.
    if (r > l && b > t)
        p.fillRect(l, t, r - l, b - t, Q(c));
}

void Frame(QPainter& p, int l, int t, int r, int b, COLORREF c)
{
    if (r - l < 1 || b - t < 1)
        return;
    Fill(p, l, t, r, t + 1, c);
    Fill(p, l, b - 1, r, b, c);
    Fill(p, l, t, l + 1, b, c);
    Fill(p, r - 1, t, r, b, c);
}

// A 3-D edge: `topLeft` on the top and left sides, `bottomRight` on the others.
void Edge(QPainter& p, int l, int t, int r, int b, COLORREF topLeft, COLORREF bottomRight)
{
    // The bottom and right strokes come last and so take the two corners where the colours meet.
    Fill(p, l, t, r, t + 1, topLeft);
    Fill(p, l, t, l + 1, b, topLeft);
    Fill(p, l, b - 1, r, b, bottomRight);
    Fill(p, r - 1, t, r, b, bottomRight);
}

void EtchedLine(QPainter& p, int l, int r, int y)
{
    Fill(p, l, y, r, y + 1, Sys(COLOR_BTNSHADOW));
    Fill(p, l, y + 1, r, y + 2, Sys(COLOR_BTNHIGHLIGHT));
}

// Seven vertical strokes of 3 px.
void CheckMark(QPainter& p, int x, int y)
{
    // Top offset of each column: down to 4 in the third, then back up to 0, which makes the mark 7
    // by 7 px.
    static constexpr int kRows[7] = {2, 3, 4, 3, 2, 1, 0};
    for (int i = 0; i < 7; ++i)
        Fill(p, x + i, y + kRows[i], x + i + 1, y + kRows[i] + 3, Sys(COLOR_MENUTEXT));
}

// The icon's shape once 1 px down-right in the highlight colour and once in place in the shadow.
void EmbossedIcon(QPainter& p, const QPixmap& icon, int x, int y)
{
    const QImage shape = icon.toImage();
    // The highlight goes first, so that the shadow copy covers it and leaves a light rim at the
    // lower right.
    p.drawImage(x + 1, y + 1, Silhouette(shape, Sys(COLOR_BTNHIGHLIGHT)));
    p.drawImage(x, y, Silhouette(shape, Sys(COLOR_BTNSHADOW)));
}

struct ItemText {
    QString main;
    QString accelerator;
};

// The main text before the first tab, the accelerator after the last.
ItemText SplitText(const QString& text)
{
    const qsizetype first = text.indexOf(u'\t');
    if (first < 0)
        return {text, {}};
    // A text with two tabs, as in a, b and c, gives a and c; the middle part is dropped.
    return {text.left(first), text.mid(text.lastIndexOf(u'\t') + 1)};
}

} // namespace

// A text 50 wide with a 16 by 15 icon and a line of 19 gives 50 + 32 + 1 = 83 by max(19, 19) = 19;
// a separator gives 0 by 9.
QSize MeasureMenuItem(bool separator, int textWidth, int iconWidth, int iconHeight, int lineHeight)
{
    if (separator)
        return {0, lineHeight / 2};
    return {textWidth + 2 * iconWidth + 1, std::max(lineHeight, iconHeight + 4)};
}

bool UseFlatMenuLook()
{
    return GetSysColor(COLOR_3DFACE) != GetSysColor(COLOR_MENU);
}

COLORREF Lighten(COLORREF colour, double factor)
{
    if (factor <= 0.0 || factor > 1.0)
        return colour;
    // The cast truncates: channel 100 at factor 0.35 becomes 154.25 and is stored as 154.
    const auto up = [&](int c) { return static_cast<int>(c + factor * (255 - c)); };
    return RGB(up(GetRValue(colour)), up(GetGValue(colour)), up(GetBValue(colour)));
}

OwnerDrawMenuStyle::OwnerDrawMenuStyle(bool flat, int iconWidth, int iconHeight, int lineHeight)
    : m_flat(flat)
    , m_iconWidth(iconWidth)
    , m_iconHeight(iconHeight)
    , m_lineHeight(lineHeight)
{
}

QSize OwnerDrawMenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                           const QSize& size, const QWidget* widget) const
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (type != CT_MenuItem || !item)
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    const bool separator = item->menuItemType == QStyleOptionMenuItem::Separator;
    QString text = item->text;
    // With the tab counted as a space, the width covers the main text and the accelerator
    // together. Measuring in the item's own font gives a bold item its extra room.
    text.replace(u'\t', u' ');
    const QSize measured =
        MeasureMenuItem(separator, QFontMetrics(item->font).horizontalAdvance(text), m_iconWidth,
                        m_iconHeight, m_lineHeight);
    // Qt drops items of an empty size; a separator's width does not matter, its height does.
    return measured.expandedTo(QSize(1, 1));
}

// Paints from back to front: background and check box, then the icon, then the text. The flat and
// classic branches differ in the background and pass on only textColour and iconX to the shared
// part at the end.
void OwnerDrawMenuStyle::drawControl(ControlElement element, const QStyleOption* option,
                                     QPainter* painter, const QWidget* widget) const
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element != CE_MenuItem || !item) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    QPainter& p = *painter;
    // Every way out below has to restore the painter, the early returns for separators included.
    p.save();
    const int L = item->rect.left();
    const int T = item->rect.top();
    // Exclusive edges, as Fill expects; QRect::right() would be one less.
    const int R = item->rect.left() + item->rect.width();
    const int B = item->rect.top() + item->rect.height();
    const int H = item->rect.height();
    const int W = m_iconWidth;
    const int h = m_iconHeight;
    // Centres a box of h + 4 px: H = 25 and h = 15 give 3. A separator 9 high would give -5, hence
    // the floor of 0.
    const int o = std::max(0, (H - h - 4) / 2);
    const bool separator = item->menuItemType == QStyleOptionMenuItem::Separator;
    const bool disabled = !(item->state & State_Enabled);
    const bool checked = item->checkType != QStyleOptionMenuItem::NotCheckable && item->checked;
    const bool hasImage = !item->icon.isNull();
    // A greyed item is drawn as not selected in the flat look.
    const bool selected = (item->state & State_Selected) && !(m_flat && disabled);
    const COLORREF face = Sys(COLOR_3DFACE);
    const QPixmap icon = hasImage ? item->icon.pixmap(W, h) : QPixmap();

    COLORREF textColour = Sys(COLOR_MENUTEXT);
    int iconX = L + 2;
    if (m_flat) {
        COLORREF column = face;
        COLORREF background = Sys(COLOR_MENU);
        // UseFlatMenuLook picks the flat look only when these colours differ, so they are equal
        // only if the style was made flat otherwise or the colours changed since. The icon column
        // would then vanish, so a lightened face is set against white.
        const bool same = column == background;
        if (same) {
            column = Lighten(face, 0.35);
            background = RGB(255, 255, 255);
        }
        const COLORREF highlightFill = Lighten(Sys(COLOR_HIGHLIGHT), same ? 0.85 : 0.7);
        const COLORREF highlight = Sys(COLOR_HIGHLIGHT);
        if (separator) {
            Fill(p, L, T, R, B, background);
            Frame(p, L, T, L + W + 5, B, column);
            Fill(p, L, T, L + W + 5, B, column);
            // Starts at L + W + 9, where the texts start, and so stays clear of the icon column.
            EtchedLine(p, L + W + 5 + 4, R, T + H / 2);
            p.restore();
            return;
        }
        if (selected) {
            Fill(p, L, T, R, B, highlightFill);
            Frame(p, L, T, R, B, highlight);
        } else {
            Fill(p, L, T, R, B, background);
            Fill(p, L, T, L + W + 5, B, column);
        }
        if (hasImage) {
            if (selected) {
                Fill(p, L + 1, T + o + 1, L + W + 4, T + o + h + 3, highlightFill);
                if (checked)
                    Frame(p, L, T, L + W + 4, B, highlight);
            } else if (checked) {
                Fill(p, L + 1, T + 1, L + W + 4, B - (same ? 1 : 2), Lighten(highlight, 0.85));
                Frame(p, L + 1, T + 1, L + W + 4, B - (same ? 1 : 2), highlight);
            }
        } else if (checked) {
            // With o = 0 and h = 15 the box runs from T + 2 to T + 17, or to T + 18 when the two
            // colours differ.
            const int bottom = T + o + h + 2 + (same ? 0 : 1);
            Fill(p, L + 2, T + o + 2, L + W + 2, bottom, Lighten(highlight, 0.85));
            Frame(p, L + 2, T + o + 2, L + W + 2, bottom, highlight);
            CheckMark(p, L + 2 + 5, T + o + 2 + 4);
        }
        iconX = L + 3;
        if (disabled)
            textColour = same ? Lighten(kGreyText, 0.55) : kGreyText;
    } else {
        if (separator) {
            Fill(p, L, T, R, B, face);
            EtchedLine(p, L, R, T + H / 2);
            p.restore();
            return;
        }
        Fill(p, L, T, R, B, face);
        if (selected) {
            // The bar leaves out the icon column when an image or check mark is drawn there, since
            // that box gets colours of its own below.
            Fill(p, (hasImage || checked) ? L + W + 5 : L, T, R, B, Sys(COLOR_HIGHLIGHT));
            textColour = Sys(COLOR_HIGHLIGHTTEXT);
        }
        if (hasImage) {
            const int l = L + 1, t = T + o + 1, r = L + W + 3, b = T + o + h + 3;
            // Shadow at the top left makes the box look pressed in, for checked items; highlight
            // there makes it look raised, for a selected item that is not checked.
            if (checked && !selected) {
                Fill(p, l, t, r, b, Sys(COLOR_3DLIGHT));
                Edge(p, l, t, r, b, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNHIGHLIGHT));
            } else {
                Fill(p, l, t, r, b, face);
                if (selected && checked)
                    Edge(p, l, t, r, b, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNHIGHLIGHT));
                else if (selected)
                    Edge(p, l, t, r, b, Sys(COLOR_BTNHIGHLIGHT), Sys(COLOR_BTNSHADOW));
            }
        } else if (checked) {
            const int l = L + 1, t = T + o + 2, r = L + W + 1, b = T + o + h + 2;
            Fill(p, l, t, r, b, selected ? Sys(COLOR_MENU) : Sys(COLOR_3DLIGHT));
            Edge(p, l, t, r, b, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNHIGHLIGHT));
            CheckMark(p, l + 4, t + 4);
        }
        if (disabled)
            textColour = selected ? face : kGreyText;
    }

    if (hasImage) {
        if (disabled)
            EmbossedIcon(p, icon, iconX, T + o + 2);
        else
            p.drawPixmap(iconX, T + o + 2, icon);
    }

    const ItemText text = SplitText(item->text);
    // Both texts share this area, one aligned left and one right. For L = 0, R = 120 and W = 16 it
    // starts at 25, and with an accelerator it is 79 wide, ending at 104, one icon width before
    // the edge.
    QRect area(L + W + 9, T + 1, R - (L + W + 9) - (text.accelerator.isEmpty() ? 0 : W), H - 2);
    p.setFont(item->font);
    // TextShowMnemonic turns the doubled ampersands from FillQMenu back into single ones.
    const int flags = Qt::TextSingleLine | Qt::AlignVCenter | Qt::TextShowMnemonic;
    const auto draw = [&](COLORREF colour, int dx, int dy) {
        p.setPen(Q(colour));
        p.drawText(area.translated(dx, dy), flags | Qt::AlignLeft, text.main);
        if (!text.accelerator.isEmpty())
            p.drawText(area.translated(dx, dy), flags | Qt::AlignRight, text.accelerator);
    };
    // The light copy lies under the grey text and makes it look engraved; on the selection bar and
    // in the flat look it is left out.
    if (disabled && !selected && !m_flat)
        draw(Sys(COLOR_BTNHIGHLIGHT), 1, 1);
    draw(textColour, 0, 0);
    p.restore();
}

void FillQMenu(const COwnerDrawMenu& model, QMenu& menu, QStyle& style)
{
    // QMenu does not take ownership, so the style must outlive the menu. The recursion below sets
    // it on each sub-menu as well.
    menu.setStyle(&style);
    menu.setFont(MenuFont(false));
    for (int i = 0; i < model.GetMenuItemCount(); ++i) {
        const COwnerDrawMenuItem& item = *model.GetItem(i);
        QString text = item.text;
        text.replace(QStringLiteral("&"),
                     QStringLiteral("&&")); // names from outside must not make mnemonics
        if (item.IsSeparator()) {
            menu.addSeparator();
        } else if (item.subMenu) {
            QMenu* sub = menu.addMenu(text);
            FillQMenu(*item.subMenu, *sub, style);
        } else {
            QAction* action = menu.addAction(text);
            // TrackPopupMenu reads this back as the chosen command.
            action->setData(static_cast<int>(item.commandId));
            action->setEnabled((item.flags & (MF_GRAYED | MF_DISABLED)) == 0);
            // An action must be checkable to hold a check, and drawControl asks for both before it
            // draws the mark.
            if (item.flags & MF_CHECKED) {
                action->setCheckable(true);
                action->setChecked(true);
            }
            if (!item.image.isNull())
                action->setIcon(QIcon(item.image));
            // The bold id is this level's own; setting it on a parent menu does not reach the
            // sub-menus.
            if (model.GetBoldItem() != 0 && item.commandId == model.GetBoldItem())
                action->setFont(MenuFont(true));
        }
    }
}

} // namespace ctl
