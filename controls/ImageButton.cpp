/*
 * Paints a button with up to two pictures, a caption and settable colours, and keeps its hover and
 * check state. The setters change stored state and ask for an update; paintEvent then reads that
 * state and draws frame, background, edge, picture, caption and focus mark in that order into an
 * off-screen image. Mouse, focus and activation events meet in TrackHover and CancelHover, which
 * keep the hover flag for the flat look. A click ends in OnClicked, which either toggles the check
 * state or opens the stored address.
 */
#include "controls/ImageButton.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEnterEvent>
#include <QPainter>
#include <QUrl>

#include "controls/SysColours.h"
#include "platform/core/Text.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Dc.h"
#include "platform/gui/PngReader.h"
#include "platform/gui/Resources.h"

namespace
{

constexpr std::size_t kUrlMax = 259;

// A PNG goes to our own reader: left to guess the format, Qt would first load every image plugin
// it has to ask each of them.
QImage LoadIconResource(int id)
{
    // A missing path or an unreadable PNG gives a null image, which SetIcons reports when it is
    // the first picture and treats as absent when it is the second.
    const std::string path = plat::ResourcePath(plat::ResourceKind::Icon, id);
    if (path.empty())
        return QImage();
    if (path.ends_with(".png"))
        return plat::ReadPng(plat::ReadFileBytes(path)).value_or(QImage());
    return QImage(QString::fromStdString(path));
}

COLORREF Sys(int index)
{
    return ctl::GetSysColor(index);
}

} // namespace

CImageButton::CImageButton(QWidget* parent, UINT style)
    : QAbstractButton(parent)
{
    // Taking over a button: check mode from bit 1 of the style, a default push button answers as
    // the default button and is kept as a plain push button.
    m_type = style & BS_TYPEMASK;
    // BS_CHECKBOX (2) and BS_AUTOCHECKBOX (3) have this bit; BS_PUSHBUTTON (0) and
    // BS_DEFPUSHBUTTON (1) do not.
    m_checkMode = (style & 2) != 0;
    if (m_type == BS_DEFPUSHBUTTON) {
        m_default = true;
        m_type = BS_PUSHBUTTON;
    }
    // The colours need values before the first paint; no update is requested yet.
    ResetColours(false);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Qt emits clicked for the mouse, the keyboard and click() alike, so OnClicked serves all
    // three. The check state it toggles is m_checked, not Qt's own checked state.
    connect(this, &QAbstractButton::clicked, this, [this] { OnClicked(); });
}

CImageButton::~CImageButton() = default;

void CImageButton::Repaint(bool repaint)
{
    if (repaint)
        update();
}

int CImageButton::SetIconIds(int first, int second)
{
    const QImage icon1 = LoadIconResource(first);
    // A second id of -2 asks for a grey copy of the first picture, 0 for no second picture; other
    // values are resource ids.
    if (second == -2)
        return SetIcons(icon1, {}, true);
    return SetIcons(icon1, second == 0 ? QImage() : LoadIconResource(second), false);
}

int CImageButton::SetIcons(const QImage& first, const QImage& second, bool greySecond)
{
    // Both pictures are cleared first, so a null first image leaves the button with none instead
    // of the old ones, even if the second is valid.
    m_icon1 = QImage();
    m_icon2 = QImage();
    if (first.isNull()) {
        update();
        return ctl::kButtonBadIcon;
    }
    m_icon1 = first.convertToFormat(QImage::Format_ARGB32);
    if (greySecond)
        m_icon2 = ctl::GreyCopy(m_icon1);
    else if (!second.isNull())
        m_icon2 = second.convertToFormat(QImage::Format_ARGB32);
    update();
    return ctl::kButtonOk;
}

void CImageButton::SetFlatLook(bool flat, bool repaint)
{
    m_flat = flat;
    Repaint(repaint);
}

int CImageButton::SetPressShift(int style, bool repaint)
{
    switch (style) {
    case 0:
        m_shiftX = 1;
        m_shiftY = 1;
        break;
    case 1:
        m_shiftX = 0;
        m_shiftY = 2;
        break;
    // An unknown style keeps the previous shift and requests no repaint.
    default:
        return ctl::kButtonBadPressStyle;
    }
    Repaint(repaint);
    return ctl::kButtonOk;
}

void CImageButton::SetCheck(bool checked, bool repaint)
{
    if (!m_checkMode)
        return;
    m_checked = checked;
    Repaint(repaint);
}

void CImageButton::ResetColours(bool repaint)
{
    // Even entries take the face colour and odd ones the text colour: 0 is face, 1 text, 2 face
    // and so on.
    for (int i = 0; i < ctl::kButtonColourCount; ++i)
        m_colours[static_cast<std::size_t>(i)] =
            Sys(i % 2 == 0 ? ctl::COLOR_BTNFACE : ctl::COLOR_BTNTEXT);
    Repaint(repaint);
}

int CImageButton::SetColour(int index, COLORREF colour, bool repaint)
{
    if (index < 0 || index >= ctl::kButtonColourCount)
        return ctl::kButtonBadColourIndex;
    m_colours[static_cast<std::size_t>(index)] = colour;
    Repaint(repaint);
    return ctl::kButtonOk;
}

int CImageButton::ShiftColour(int index, int shift, bool repaint)
{
    if (index < 0 || index >= ctl::kButtonColourCount)
        return ctl::kButtonBadColourIndex;
    if (shift < -255 || shift > 255)
        return ctl::kButtonBadShift;
    // The shift starts from the stored colour, so repeated calls build on each other until
    // SetColour or ResetColours replaces it. A bad index or shift has returned before this point
    // with the colour unchanged.
    auto& colour = m_colours[static_cast<std::size_t>(index)];
    colour = ctl::ShiftColour(colour, shift);
    Repaint(repaint);
    return ctl::kButtonOk;
}

COLORREF CImageButton::GetColour(int index) const
{
    return index >= 0 && index < ctl::kButtonColourCount
               ? m_colours[static_cast<std::size_t>(index)]
               : CLR_INVALID;
}

void CImageButton::SetTooltipText(const QString& text, bool activate)
{
    // Empty text leaves the current tooltip alone; to remove it, pass some text with activate
    // false.
    if (text.isEmpty())
        return;
    setToolTip(activate ? text : QString());
}

void CImageButton::SetUrl(const char* url)
{
    // Null clears the address, after which a click opens nothing.
    m_url = url ? std::string(plat::CutGbk(url, kUrlMax)) : std::string();
}

void CImageButton::SetButtonStyle(UINT style, bool redraw)
{
    const UINT type = style & BS_TYPEMASK;
    // Only the two push button types change the default flag; other types leave it, and m_type is
    // not touched here.
    if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON)
        m_default = type == BS_DEFPUSHBUTTON;
    Repaint(redraw);
}

UINT CImageButton::GetDlgCode() const
{
    return DLGC_BUTTON | (m_default ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
}

void CImageButton::CancelHover()
{
    // Repaints only when the flag really drops, so the many event handlers may call this freely.
    if (m_flat && m_hover) {
        m_hover = false;
        update();
    }
}

QSize CImageButton::sizeHint() const
{
    // With margins of 4 and 2, a 40x12 text and a 16x16 picture, this gives 40 + 16 + 16 = 72 by
    // 16 + 4 = 20. Without a picture its size counts as 0.
    const QSize text = fontMetrics().size(0, this->text());
    return {text.width() + m_icon1.width() + 4 * m_xMargin,
            std::max(text.height(), m_icon1.height()) + 2 * m_yMargin};
}

bool CImageButton::Pressed() const
{
    // A checked button looks pressed even while the mouse button is up.
    return isDown() || (m_checkMode && m_checked);
}

void CImageButton::OnClicked()
{
    setFocus(Qt::MouseFocusReason);
    // Check mode returns here, so such a button never opens its address.
    if (m_checkMode) {
        m_checked = !m_checked;
        update();
        return;
    }
    if (!m_url.empty())
        QDesktopServices::openUrl(QUrl(QString::fromStdString(plat::GbkToUtf8(m_url))));
}

void CImageButton::TrackHover(const QPoint& point)
{
    // A drag that began elsewhere with the left button does not light the button. If hover is
    // already on, tracking goes on during the drag so that leaving the rectangle can end it.
    if (!m_flat || ((QApplication::mouseButtons() & Qt::LeftButton) && !m_hover))
        return;
    // While the button is held down, moves arrive from outside the rectangle too, hence the test.
    // activeWindow() is null when no window of the application is active.
    if (rect().contains(point) && (m_hoverWhileInactive || QApplication::activeWindow())) {
        if (!m_hover) {
            m_hover = true;
            update();
        }
        return;
    }
    CancelHover();
}

void CImageButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    TrackHover(event->position().toPoint());
}

void CImageButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    CancelHover();
}

void CImageButton::mouseMoveEvent(QMouseEvent* event)
{
    QAbstractButton::mouseMoveEvent(event);
    TrackHover(event->position().toPoint());
}

void CImageButton::focusOutEvent(QFocusEvent* event)
{
    QAbstractButton::focusOutEvent(event);
    CancelHover();
}

void CImageButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
        CancelHover();
    } else if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        // The focus goes to the parent's next tab item, whether or not this button had it.
        QWidget* next = nextInFocusChain();
        // The focus chain is a ring, so the walk ends at this button if no enabled, visible widget
        // accepts Tab; the parent then gets the focus.
        while (next && next != this &&
               (!next->isEnabled() || !next->isVisible() || !(next->focusPolicy() & Qt::TabFocus)))
            next = next->nextInFocusChain();
        if (next && next != this)
            next->setFocus(Qt::TabFocusReason);
        else if (parentWidget())
            parentWidget()->setFocus(Qt::OtherFocusReason);
        // Mouse moves no longer reach a disabled button, so hover is ended here.
        CancelHover();
    }
}

void CImageButton::OnDrawBackground(plat::Dc& dc, const RECT& rect)
{
    const ctl::ButtonColourChoice choice =
        ctl::ChooseButtonColours({m_hover, Pressed(), hasFocus()});
    dc.FillSolidRect(rect, m_colours[static_cast<std::size_t>(choice.background)]);
}

int CImageButton::OnDrawBorder(plat::Dc&, const RECT&)
{
    return 0;
}

void CImageButton::DrawTheIcon(plat::Dc& dc, bool hasCaption, const RECT& item, RECT& caption,
                               bool pressed, bool disabled)
{
    // In check mode the first picture means checked and hover plays no part. Otherwise the first
    // shows while pressed or hovered and the second at rest; with no second picture the first
    // serves every state.
    const bool first = m_checkMode ? pressed : (pressed || m_hover);
    const QImage& icon = first || m_icon2.isNull() ? m_icon1 : m_icon2;
    int x = item.left + (item.Width() - icon.width()) / 2;
    // With a caption the picture moves to the left and the caption gets the rest: for left 0,
    // margin 4 and a 16-pixel picture, x is 4 and the caption starts at 20.
    if (hasCaption) {
        x = item.left + m_xMargin;
        caption.left += icon.width() + m_xMargin;
    }
    int y = item.top + (item.Height() - icon.height()) / 2;
    // Only the picture moves here; DrawTheText applies the same shift to the caption, so the two
    // stay together. A checked button does not shift.
    if (pressed && !m_checkMode) {
        x += m_shiftX;
        y += m_shiftY;
    }
    QPainter& painter = dc.Painter();
    if (disabled) {
        // The highlight copy lies one pixel down and right and must come first, so that the shadow
        // copy covers all but its rim.
        painter.drawImage(x + 1, y + 1, ctl::Silhouette(icon, Sys(ctl::COLOR_BTNHIGHLIGHT)));
        painter.drawImage(x, y, ctl::Silhouette(icon, Sys(ctl::COLOR_BTNSHADOW)));
    } else {
        painter.drawImage(x, y, icon);
    }
}

void CImageButton::DrawTheText(plat::Dc& dc, const QString& caption, const RECT&, RECT& captionRect,
                               bool pressed, bool disabled)
{
    QRect area(captionRect.left, captionRect.top, captionRect.Width(), captionRect.Height());
    if (pressed && !m_checkMode)
        area.translate(m_shiftX, m_shiftY);
    QPainter& painter = dc.Painter();
    painter.setFont(font());
    const int flags = Qt::TextWordWrap | Qt::AlignCenter;
    // drawText clips to the rectangle it is given, so the wrapped caption is measured and drawn in
    // the space it needs, centred on the area.
    QRect text = painter.boundingRect(area, flags, caption);
    text.moveCenter(area.center());
    const auto draw = [&](COLORREF colour, int dx) {
        painter.setPen(QColor(plat::ToQRgb(colour)));
        painter.drawText(text.translated(dx, dx), flags, caption);
    };
    if (disabled) {
        draw(Sys(ctl::COLOR_BTNHIGHLIGHT), 1);
        draw(Sys(ctl::COLOR_BTNSHADOW), 0);
        return;
    }
    // Focus is passed as false, so it has no say in the text colour, while OnDrawBackground passes
    // the real focus.
    const ctl::ButtonColourChoice choice = ctl::ChooseButtonColours({m_hover, pressed, false});
    draw(m_colours[static_cast<std::size_t>(choice.text)], 0);
}

void CImageButton::paintEvent(QPaintEvent*)
{
    if (width() <= 0 || height() <= 0)
        return;
    // A new QImage has undefined pixels, so frame and background must cover it before anything
    // else is drawn.
    QImage buffer(size(), QImage::Format_RGB32);
    {
        // The inner block destroys the Dc, ending its work on the buffer before the buffer is
        // copied to the widget.
        plat::Dc dc(buffer);
        const bool pressed = Pressed();
        const bool focused = hasFocus();
        const bool disabled = !isEnabled();
        RECT item{0, 0, width(), height()};
        if (!m_flat && (focused || m_default)) {
            dc.FrameRect(item, RGB(0, 0, 0));
            // The rest is drawn inside the black frame: an 80x24 button leaves {1, 1, 79, 23}.
            item = RECT{item.left + 1, item.top + 1, item.right - 1, item.bottom - 1};
        }
        OnDrawBackground(dc, item);
        const int l = item.left, t = item.top, r = item.right, b = item.bottom;
        if (pressed) {
            if (!m_flat)
                dc.FrameRect(item, Sys(ctl::COLOR_BTNSHADOW));
            else if (m_drawBorder)
                OnDrawBorder(dc, item);
        } else if (!m_flat) {
            const auto line = [&](COLORREF colour, POINT a, POINT m, POINT z) {
                dc.SelectPen(colour);
                dc.MoveTo(a.x, a.y);
                dc.LineTo(m.x, m.y);
                dc.LineTo(z.x, z.y);
            };
            // Light lines run along left and top, dark ones along right and bottom, which makes
            // the button look raised. The dark pair comes last and wins at shared corners. For {0,
            // 0, 80, 24} its corners are (79, 23) and (78, 22).
            line(Sys(ctl::COLOR_BTNHIGHLIGHT), {l, b}, {l, t}, {r, t});
            line(Sys(ctl::COLOR_3DLIGHT), {l + 1, b - 1}, {l + 1, t + 1}, {r - 1, t + 1});
            line(Sys(ctl::COLOR_3DDKSHADOW), {l, b - 1}, {r - 1, b - 1}, {r - 1, t - 1});
            line(Sys(ctl::COLOR_BTNSHADOW), {l + 1, b - 2}, {r - 2, b - 2}, {r - 2, t});
        } else if (m_hover && m_drawBorder) {
            OnDrawBorder(dc, item);
        }
        const QString caption = text();
        RECT captionRect = item;
        // The picture goes before the caption because DrawTheIcon narrows captionRect.
        if (!m_icon1.isNull())
            DrawTheIcon(dc, !caption.isEmpty(), item, captionRect, pressed, disabled);
        if (!caption.isEmpty())
            DrawTheText(dc, caption, item, captionRect, pressed, disabled);
        if (focused && (!m_flat || m_flatFocus)) {
            QPainter& painter = dc.Painter();
            painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
            // drawRect with a one-pixel pen covers one more column and row than its size, hence 7
            // and not 6: for l = 1 and r = 79 the mark spans columns 4 to 75, three clear of each
            // edge.
            painter.drawRect(QRect(l + 3, t + 3, r - l - 7, b - t - 7));
        }
    }
    QPainter(this).drawImage(0, 0, buffer);
}
