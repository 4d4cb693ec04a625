#include "platform/gui/Wnd.h"

#include <unordered_map>

#include <QAbstractButton>
#include <QBitmap>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>

#include "platform/core/MessageQueue.h"
#include "platform/core/Timer.h"
#include "platform/gui/SkinLib.h"

namespace plat
{
namespace
{

constexpr char kControlIdProperty[] = "ruvoControlId";

UINT KeyFlags(const QMouseEvent* event)
{
    UINT flags = 0;
    if (event->buttons() & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (event->buttons() & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (event->modifiers() & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (event->modifiers() & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

POINT PointOf(const QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    return POINT{p.x(), p.y()};
}

// Windows live on the UI thread only, so the table needs no lock.
std::unordered_map<WindowHandle, Wnd*>& Windows()
{
    static std::unordered_map<WindowHandle, Wnd*> table;
    return table;
}

} // namespace

Wnd::Wnd(QWidget* parent)
    : QWidget(parent)
    , m_handle(this)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    Windows()[m_handle.Get()] = this;
}

Wnd::~Wnd()
{
    Windows().erase(m_handle.Get());
}

Wnd* Wnd::FromHandle(WindowHandle handle)
{
    const auto it = Windows().find(handle);
    return it == Windows().end() ? nullptr : it->second;
}

int Wnd::ControlId() const
{
    return ControlIdOf(this);
}
void Wnd::SetControlId(int id)
{
    SetControlIdOf(this, id);
}

bool Wnd::EnsureBuffer()
{
    const int w = width(), h = height();
    if (w <= 0 || h <= 0) {
        m_buffer = QImage();
        return false;
    }
    if (m_buffer.width() == w && m_buffer.height() == h)
        return false;
    // Hidden widgets get their resize event only when shown, so drawing may come first.
    m_buffer = QImage(w, h, QImage::Format_RGB32);
    m_buffer.fill(0);
    return true;
}

void Wnd::DrawIntoBuffer(const RECT& rect)
{
    if (EnsureBuffer()) {
        const RECT all = ClientRect();
        Dc dc(m_buffer);
        dc.SetClipRect(all);
        OnDraw(dc, all);
    }
    const RECT r = IntersectRects(rect, ClientRect());
    if (r.IsEmpty() || m_buffer.isNull())
        return;
    Dc dc(m_buffer);
    dc.SetClipRect(r);
    OnDraw(dc, r);
}

void Wnd::Invalidate(const RECT* rect)
{
    const RECT r = rect ? *rect : ClientRect();
    DrawIntoBuffer(r);
    UpdateShape();
    update(QRect(r.left, r.top, r.Width(), r.Height()));
}

void Wnd::PaintNow(const RECT* rect)
{
    const RECT r = rect ? *rect : ClientRect();
    DrawIntoBuffer(r);
    ShowNow(r);
}

void Wnd::ShowNow(const RECT& rect)
{
    UpdateShape();
    repaint(QRect(rect.left, rect.top, rect.Width(), rect.Height()));
}

UINT_PTR Wnd::SetTimer(UINT_PTR id, UINT ms)
{
    return ::SetTimer(Handle(), id, ms);
}
BOOL Wnd::KillTimer(UINT_PTR id)
{
    return ::KillTimer(Handle(), id);
}

void Wnd::SetTransparentKey(std::optional<COLORREF> key)
{
    m_transparentKey = key;
    if (!key)
        clearMask();
    else
        UpdateShape();
}

void Wnd::UpdateShape()
{
    if (m_transparentKey && !m_buffer.isNull())
        setMask(ShapeWithoutKey(m_buffer, *m_transparentKey));
}

bool Wnd::HandleMessage(WindowHandle, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message) {
    case WM_TIMER:
        OnTimer(static_cast<UINT_PTR>(wParam));
        result = 0;
        return true;
    case WM_COMMAND:
        result = 0;
        return OnCommand(static_cast<int>(wParam & 0xFFFF),
                         static_cast<UINT>((wParam >> 16) & 0xFFFF), lParam);
    case WM_CLOSE:
        m_closing = true;
        close();
        m_closing = false;
        result = 0;
        return true;
    default:
        return false;
    }
}

void Wnd::OnDraw(Dc& dc, const RECT& dirty)
{
    if (SkinErasesDialog(Handle()))
        SkinEraseDialog(dc, dirty);
    else
        dc.FillSolidRect(dirty, RGB(0xF0, 0xF0, 0xF0));
}
void Wnd::OnTimer(UINT_PTR) {}
bool Wnd::OnCommand(int, UINT, LPARAM)
{
    return false;
}
void Wnd::OnSize(int, int) {}
void Wnd::OnLButtonDown(UINT, POINT) {}
void Wnd::OnLButtonUp(UINT, POINT) {}
void Wnd::OnLButtonDblClk(UINT flags, POINT point)
{
    OnLButtonDown(flags, point);
}
void Wnd::OnRButtonDown(UINT, POINT) {}
void Wnd::OnRButtonUp(UINT, POINT) {}
void Wnd::OnMouseMove(UINT, POINT) {}
void Wnd::OnMouseLeave() {}

void Wnd::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (m_buffer.isNull())
        return;
    for (const QRect& r : event->region())
        painter.drawImage(r.topLeft(), m_buffer, r);
}

void Wnd::resizeEvent(QResizeEvent*)
{
    if (EnsureBuffer()) {
        DrawIntoBuffer(ClientRect());
        UpdateShape();
    }
    if (width() > 0 && height() > 0)
        OnSize(width(), height());
}

void Wnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(KeyFlags(event), PointOf(event));
    else if (event->button() == Qt::RightButton)
        OnRButtonDown(KeyFlags(event), PointOf(event));
}

void Wnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(KeyFlags(event), PointOf(event));
    else if (event->button() == Qt::RightButton)
        OnRButtonUp(KeyFlags(event), PointOf(event));
}

void Wnd::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDblClk(KeyFlags(event), PointOf(event));
    else
        mousePressEvent(event);
}

void Wnd::mouseMoveEvent(QMouseEvent* event)
{
    OnMouseMove(KeyFlags(event), PointOf(event));
}
void Wnd::leaveEvent(QEvent*)
{
    OnMouseLeave();
}

void Wnd::closeEvent(QCloseEvent* event)
{
    if (m_closing) {
        event->accept();
        return;
    }
    // A close from outside (the title bar) becomes WM_CLOSE, which closes or not.
    event->ignore();
    SendMessage(Handle(), WM_CLOSE, 0, 0);
}

void RedrawAllWindows()
{
    for (const auto& [handle, wnd] : Windows())
        wnd->Invalidate();
}

int ControlIdOf(const QWidget* control)
{
    return control ? control->property(kControlIdProperty).toInt() : 0;
}

void SetControlIdOf(QWidget* control, int id)
{
    if (control)
        control->setProperty(kControlIdProperty, id);
}

QWidget* FindControl(const QWidget* parent, int id)
{
    if (!parent || id == 0)
        return nullptr;
    for (QWidget* child : parent->findChildren<QWidget*>())
        if (ControlIdOf(child) == id)
            return child;
    return nullptr;
}

void BindCommandButton(QAbstractButton* button, int id, const Wnd* owner)
{
    SetControlIdOf(button, id);
    const WindowHandle target = owner->Handle();
    // A direct connection: the click is one more way into the owner's message handling.
    QObject::connect(button, &QAbstractButton::clicked, button, [target, id] {
        SendMessage(target, WM_COMMAND, MakeCommandParam(id, BN_CLICKED), 0);
    });
}

QRegion ShapeWithoutKey(const QImage& image, COLORREF key)
{
    // The mask's bits mark the key pixels; a region made from it covers the other pixels.
    return QRegion(QBitmap::fromImage(image.createMaskFromColor(ToQRgb(key), Qt::MaskInColor)));
}

} // namespace plat
