/*
 * Gives a QWidget a system-style handle, messages and handlers. Drawing goes through a back
 * buffer: Invalidate collects a region, DrawMarked has OnDraw render it into m_buffer, and
 * paintEvent just copies from there. Mouse events call their handlers directly, while keys and
 * close requests travel as messages to HandleMessage. Two tables, of live windows and of marked
 * ones, are keyed by handle, and both EndWindow and the destructor take the window out of them.
 */
#include "platform/gui/Wnd.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include <QAbstractButton>
#include <QBitmap>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QtGlobal>

#include "platform/core/Hold.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/Timer.h"
#include "platform/gui/Keys.h"
#include "platform/gui/SkinLib.h"

namespace plat
{
namespace
{

// The id is a dynamic property, so plain Qt controls can carry one as well as Wnds.
constexpr char kControlIdProperty[] = "ruvoControlId";

UINT KeyFlags(const QMouseEvent* event)
{
    // On a release Qt no longer counts the released button among buttons(), so OnLButtonUp comes
    // without MK_LBUTTON.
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

// Windows live on the UI thread only (FromHandle refuses other threads), so these need no lock.
std::unordered_map<WindowHandle, Wnd*>& Windows()
{
    static std::unordered_map<WindowHandle, Wnd*> table;
    return table;
}

// Windows with a marked region, in the order they were marked.
std::vector<WindowHandle>& Marked()
{
    static std::vector<WindowHandle> list;
    return list;
}

QRect QRectOf(const RECT& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

RECT RectOf(const QRect& r)
{
    // QRect::right() is left + width - 1, while RECT's right edge is exclusive: left 10 and width
    // 5 give 15, not 14.
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

} // namespace

Wnd::Wnd(QWidget* parent)
    : QWidget(parent)
    , m_handle(this)
{
    // The buffer covers the whole widget, so Qt need not erase behind it, which would flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // Without tracking, OnMouseMove would come only while a button is down.
    setMouseTracking(true);
    Windows()[m_handle.Get()] = this;
}

Wnd::~Wnd()
{
    // The derived parts are gone: the handle just ends, without WM_DESTROY.
    Windows().erase(m_handle.Get());
    std::erase(Marked(), m_handle.Get());
    m_handle.Reset();
}

Wnd* Wnd::FromHandle(WindowHandle handle)
{
    // The owner is checked before the table is touched, because the table has no lock.
    const DWORD owner = WindowThreadId(handle);
    if (owner == 0)
        return nullptr;
    if (owner != GetCurrentThreadId()) {
        qWarning("window call for %u refused: it belongs to another thread", handle);
        return nullptr;
    }
    const auto it = Windows().find(handle);
    return it == Windows().end() ? nullptr : it->second;
}

bool Wnd::DestroyWindow()
{
    if (IsDestroyed())
        return false;
    // The handle ends before hide(), so events that hiding sets off find the window already
    // destroyed.
    EndWindow();
    hide();
    if (m_deleteOnDestroy)
        deleteLater(); // freed once control is back in the loop, never under its own handler
    return true;
}

// The window hears WM_DESTROY before its children do, so OnDestroy can still use their handles.
// Its own handle ends last, after the children's.
void Wnd::EndWindow()
{
    LRESULT result = 0;
    HandleMessage(Handle(), WM_DESTROY, 0, 0, result);
    // Wnd has no meta-object of its own, so children are told apart by their type.
    for (QWidget* widget : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (auto* child = dynamic_cast<Wnd*>(widget); child && !child->IsDestroyed())
            child->EndWindow();
    Windows().erase(m_handle.Get());
    std::erase(Marked(), m_handle.Get());
    // With the region empty, a late UpdateWindow draws nothing.
    m_marked = QRegion();
    m_handle.Reset(); // a main window's end asks the loop to quit
}

void Wnd::SetRunsDuringHolds(bool runs)
{
    m_runsDuringHolds = runs;
    // The member flag serves resizeEvent here; this call records the choice under the handle. The
    // qualifier is needed, as the bare name would call this method again.
    plat::SetRunsDuringHolds(Handle(), runs);
}

int Wnd::ControlId() const
{
    return ControlIdOf(this);
}
void Wnd::SetControlId(int id)
{
    SetControlIdOf(this, id);
}

// True only when a new, blank buffer was made, which obliges the caller to draw all of it. False
// means either that the old one fits or that the window has no area; in the second case the buffer
// is null.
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
    // A new buffer has no earlier picture to keep, so the requested rectangle is ignored and
    // everything is drawn.
    if (EnsureBuffer()) {
        const RECT all = ClientRect();
        Dc dc(m_buffer);
        dc.SetClipRect(all);
        OnDraw(dc, all);
        return;
    }
    const RECT r = IntersectRects(rect, ClientRect());
    if (r.IsEmpty() || m_buffer.isNull())
        return;
    Dc dc(m_buffer);
    // The clip keeps an OnDraw that paints too much from touching the rest of the buffer.
    dc.SetClipRect(r);
    OnDraw(dc, r);
}

void Wnd::Invalidate(const RECT* rect)
{
    if (IsDestroyed())
        return;
    m_marked += rect ? QRectOf(*rect) : QRect(0, 0, width(), height());
    // Listed once however often it is marked; the region does the accumulating.
    if (std::find(Marked().begin(), Marked().end(), Handle()) == Marked().end())
        Marked().push_back(Handle());
}

void Wnd::DrawMarked(bool showNow)
{
    // The listing and the region are cleared before OnDraw runs, so marks made while drawing
    // survive for the next round.
    std::erase(Marked(), Handle());
    if (m_marked.isEmpty())
        return;
    // Scattered marks become one rectangle: 10-pixel squares in two opposite corners redraw
    // everything between them.
    const QRect area = m_marked.boundingRect();
    m_marked = QRegion();
    DrawIntoBuffer(RectOf(area));
    UpdateShape();
    // repaint() reaches paintEvent before it returns; update() leaves it to the event loop, which
    // can merge several.
    if (showNow)
        repaint(area);
    else
        update(area);
}

void Wnd::UpdateWindow()
{
    DrawMarked(true);
}

void Wnd::PaintNow(const RECT* rect)
{
    const RECT r = rect ? *rect : ClientRect();
    // This part is about to be drawn, so it need not be drawn again later. The window may stay
    // listed; DrawMarked returns early when no region is left.
    m_marked -= QRectOf(r);
    DrawIntoBuffer(r);
    ShowNow(r);
}

void Wnd::ShowNow(const RECT& rect)
{
    UpdateShape();
    repaint(QRectOf(rect));
}

void DrawPendingWindows(bool holdWindowsOnly)
{
    const std::vector<WindowHandle> marked = Marked(); // drawing may mark others
    for (WindowHandle handle : marked) {
        // Looked up again for each entry, since drawing an earlier window may have ended this one.
        // Windows passed over during a hold keep their mark.
        Wnd* w = Wnd::FromHandle(handle);
        if (!w)
            std::erase(Marked(), handle);
        else if (!holdWindowsOnly || w->RunsDuringHolds())
            w->DrawMarked(false);
    }
}

UINT_PTR Wnd::SetTimer(UINT_PTR id, UINT ms)
{
    // The global function; without the colons the method would call itself.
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
    // The mask is computed from the buffer's pixels, so this has to follow drawing. With no buffer
    // yet, the shape waits for the first draw.
    if (m_transparentKey && !m_buffer.isNull())
        setMask(ShapeWithoutKey(m_buffer, *m_transparentKey));
}

bool Wnd::HandleMessage(WindowHandle, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    result = 0;
    // For key messages the low word is the repeat count and the high word the flags: 0x00410001
    // gives 1 and 0x41.
    const auto repeat = static_cast<UINT>(lParam & 0xFFFF);
    const auto flags = static_cast<UINT>((lParam >> 16) & 0xFFFF);
    switch (message) {
    case WM_TIMER:
        OnTimer(static_cast<UINT_PTR>(wParam));
        return true;
    case WM_COMMAND:
        // The low word is the control's id and the high word the notification: 0x0001000A is id
        // 10, code 1.
        return OnCommand(static_cast<int>(wParam & 0xFFFF),
                         static_cast<UINT>((wParam >> 16) & 0xFFFF), lParam);
    case WM_CLOSE:
        DestroyWindow();
        return true;
    case WM_DESTROY:
        OnDestroy();
        return true;
    case WM_SIZE:
        TakeSize();
        return true;
    case WM_KEYDOWN:
        OnKeyDown(static_cast<UINT>(wParam), repeat, flags);
        return true;
    case WM_KEYUP:
        OnKeyUp(static_cast<UINT>(wParam), repeat, flags);
        return true;
    case WM_CHAR:
        OnChar(static_cast<UINT>(wParam), repeat, flags);
        return true;
    default:
        return false;
    }
}

bool Wnd::PreTranslateMessage(const MSG&)
{
    return false;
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
void Wnd::OnDestroy() {}
void Wnd::OnSize(int, int) {}
void Wnd::OnLButtonDown(UINT, POINT) {}
void Wnd::OnLButtonUp(UINT, POINT) {}
// By default a fast second click counts as another press, so windows that ignore double clicks
// lose none.
void Wnd::OnLButtonDblClk(UINT flags, POINT point)
{
    OnLButtonDown(flags, point);
}
void Wnd::OnRButtonDown(UINT, POINT) {}
void Wnd::OnRButtonUp(UINT, POINT) {}
void Wnd::OnMouseMove(UINT, POINT) {}
void Wnd::OnMouseLeave() {}
void Wnd::OnKeyDown(UINT, UINT, UINT)
{
    // Tells SendKey that nobody took the key. An override that does not call this base version
    // therefore takes it.
    m_keyPassed = true;
}
void Wnd::OnKeyUp(UINT, UINT, UINT)
{
    m_keyPassed = true;
}
void Wnd::OnChar(UINT, UINT, UINT)
{
    m_keyPassed = true;
}

void Wnd::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (m_buffer.isNull())
        return;
    // No OnDraw here, so exposed parts can be restored even while handlers must not run.
    for (const QRect& r : event->region())
        painter.drawImage(r.topLeft(), m_buffer, r);
}

void Wnd::resizeEvent(QResizeEvent*)
{
    // During a hold our code stays out: the size is taken when the hold ends.
    if (IsHeld() && !m_runsDuringHolds) {
        // One message is enough for many resizes, as TakeSize reads the size current at that time.
        // The flag stays false when posting fails, so the next resize tries again.
        if (!m_sizePending && !IsDestroyed())
            m_sizePending = PostMessage(Handle(), WM_SIZE, 0, 0) != FALSE;
        return;
    }
    TakeSize();
}

void Wnd::TakeSize()
{
    m_sizePending = false;
    // The buffer now fits, so DrawIntoBuffer takes its clipped path with the full rectangle. An
    // unchanged size skips the drawing, but OnSize is still called.
    if (EnsureBuffer()) {
        DrawIntoBuffer(ClientRect());
        UpdateShape();
        update();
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
    // A close from outside (the title bar) becomes WM_CLOSE, which destroys the window or not.
    event->ignore();
    if (IsDestroyed())
        return;
    // During a hold the request is queued rather than handled inside Qt's event.
    if (IsHeld())
        PostMessage(Handle(), WM_CLOSE, 0, 0);
    else
        SendMessage(Handle(), WM_CLOSE, 0, 0);
}

bool Wnd::SendKey(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (IsDestroyed())
        return false;
    m_keyPassed = false;
    // HandleMessage leaves the result 0 for key messages, so for them m_keyPassed decides: the key
    // counts as handled unless a base handler ran.
    const bool handled = SendMessage(Handle(), message, wParam, lParam) != 0 || !m_keyPassed;
    m_keyPassed = false;
    return handled;
}

void Wnd::keyPressEvent(QKeyEvent* event)
{
    const UINT vk = VirtualKeyOf(*event);
    const LPARAM param = KeyParamOf(*event, false);
    bool taken = vk != 0 && SendKey(WM_KEYDOWN, vk, param);
    // SendKey stands before the || so that every character is sent, even when the key is already
    // taken. If the key-down handler destroyed the window, SendKey returns false here.
    for (const QChar ch : event->text())
        taken = SendKey(WM_CHAR, ch.unicode(), param) || taken;
    // An ignored key event is offered by Qt to the parent widget.
    event->setAccepted(taken);
}

void Wnd::keyReleaseEvent(QKeyEvent* event)
{
    const UINT vk = VirtualKeyOf(*event);
    event->setAccepted(vk != 0 && SendKey(WM_KEYUP, vk, KeyParamOf(*event, true)));
}

void RedrawAllWindows()
{
    // Only marks are made while the table is walked; drawing, which may create or end windows,
    // waits until the loop is over.
    for (const auto& [handle, wnd] : Windows())
        wnd->Invalidate();
    DrawPendingWindows(false); // the new look at once, not at the next idle moment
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
    // A widget without the property reads as id 0, so searching for 0 would match the first such
    // child. The search covers all descendants, not just direct children.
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
    // The click handler keeps the handle instead of the pointer, so a button that outlives its
    // owner holds no dangling pointer.
    const WindowHandle target = owner->Handle();
    // A direct connection: the click is one more way into the owner's message handling.
    QObject::connect(button, &QAbstractButton::clicked, button, [target, id] {
        SendMessage(target, WM_COMMAND, MakeCommandParam(id, BN_CLICKED), 0);
    });
}

// The match is exact: pixels merely close to the key, such as blended edges, stay part of the
// shape.
QRegion ShapeWithoutKey(const QImage& image, COLORREF key)
{
    // The mask's bits mark the key pixels; a region made from it covers the other pixels.
    return QRegion(QBitmap::fromImage(image.createMaskFromColor(ToQRgb(key), Qt::MaskInColor)));
}

} // namespace plat
