#pragma once

#include <optional>

#include <QImage>
#include <QWidget>

#include "platform/core/MessageIds.h"
#include "platform/core/WindowHandle.h"
#include "platform/gui/Dc.h"
#include "platform/gui/GdiTypes.h"

class QAbstractButton;

namespace plat
{

// Notification code of a clicked button in WM_COMMAND's high word.
inline constexpr UINT BN_CLICKED = 0;
constexpr WPARAM MakeCommandParam(int id, UINT code)
{
    return static_cast<WPARAM>((static_cast<UINT>(id) & 0xFFFF) | (code << 16));
}

// Mouse key state bits of the mouse handlers, with the system's values.
inline constexpr UINT MK_LBUTTON = 0x1;
inline constexpr UINT MK_RBUTTON = 0x2;
inline constexpr UINT MK_SHIFT = 0x4;
inline constexpr UINT MK_CONTROL = 0x8;

// The base of every window of the system: a QWidget with a WindowHandle that receives posted and
// sent messages, timers (WM_TIMER) and commands (WM_COMMAND) through HandleMessage, and a 32-bit
// back buffer of the widget's size.
//
// Drawing: the window's picture lives in the back buffer. Invalidate draws the rectangle into it
// at once (OnDraw) and lets Qt show it later; PaintNow draws and shows it before returning. The
// paint event only copies the back buffer, so it changes nothing and may run during a hold.
//
// Derived classes override HandleMessage for their message map (plat::DispatchMessageMap) and
// call Wnd::HandleMessage for what their map does not hold.
class Wnd : public QWidget, public Receiver
{
public:
    explicit Wnd(QWidget* parent = nullptr);
    ~Wnd() override;

    WindowHandle Handle() const { return m_handle.Get(); }
    // The window behind a handle of this thread; null when it is no Wnd or is gone.
    static Wnd* FromHandle(WindowHandle handle);

    // The numeric control id (GetDlgCtrlID); commands of controls carry it.
    int ControlId() const;
    void SetControlId(int id);

    QImage& BackBuffer() { return m_buffer; }
    const QImage& BackBuffer() const { return m_buffer; }
    RECT ClientRect() const { return RECT{0, 0, width(), height()}; }

    // Draws the rectangle (null: everything) into the back buffer now; Qt shows it later.
    void Invalidate(const RECT* rect = nullptr);
    // "Paint at once": draws the rectangle into the back buffer, then repaints it synchronously.
    void PaintNow(const RECT* rect = nullptr);
    // Shows what the back buffer holds in the rectangle now, without drawing (for code that drew
    // into the back buffer itself).
    void ShowNow(const RECT& rect);

    // Window timers of our message layer on this window's handle.
    UINT_PTR SetTimer(UINT_PTR id, UINT ms);
    BOOL KillTimer(UINT_PTR id);

    // Layered window with a transparent key colour: every back-buffer pixel of the key is cut out
    // of the window's shape (QWidget::setMask), refreshed after each drawing. nullopt: opaque.
    void SetTransparentKey(std::optional<COLORREF> key);

    // Receiver: WM_TIMER -> OnTimer, WM_COMMAND -> OnCommand, WM_CLOSE -> the window closes.
    // The title bar's close button sends WM_CLOSE too, so a message map that handles WM_CLOSE
    // decides whether the window closes (and closes it by calling Wnd::HandleMessage).
    bool HandleMessage(WindowHandle self, UINT message, WPARAM wParam, LPARAM lParam,
                       LRESULT& result) override;

protected:
    // Draws the dirty rectangle of the picture; dc is clipped to it. The default erases it: in
    // the skin for a dialog that asked for it (skinppSetDialogEraseBkgnd), else in the face grey.
    virtual void OnDraw(Dc& dc, const RECT& dirty);
    virtual void OnTimer(UINT_PTR id);
    // Command id (low word) and notification code (high word); lParam: the sending control's
    // handle or 0. True when handled.
    virtual bool OnCommand(int id, UINT code, LPARAM control);
    // After the back buffer took the new size and was redrawn.
    virtual void OnSize(int cx, int cy);
    virtual void OnLButtonDown(UINT flags, POINT point);
    virtual void OnLButtonUp(UINT flags, POINT point);
    virtual void OnLButtonDblClk(UINT flags, POINT point);
    virtual void OnRButtonDown(UINT flags, POINT point);
    virtual void OnRButtonUp(UINT flags, POINT point);
    virtual void OnMouseMove(UINT flags, POINT point);
    virtual void OnMouseLeave();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Gives the back buffer the widget's size; true when it was made anew (and is blank).
    bool EnsureBuffer();
    void DrawIntoBuffer(const RECT& rect);
    void UpdateShape();

    ReceiverHandle m_handle;
    QImage m_buffer;
    std::optional<COLORREF> m_transparentKey;
    bool m_closing = false; // the close comes from WM_CLOSE's default handling
};

// The numeric id of a control (0 when none was set) and the child of a window with that id
// (GetDlgItem); null when there is none.
int ControlIdOf(const QWidget* control);
void SetControlIdOf(QWidget* control, int id);
QWidget* FindControl(const QWidget* parent, int id);

// Makes a button a control of its owner: it gets the id, and a click sends WM_COMMAND
// (id, BN_CLICKED) to the owner, the same message SendMessage(WM_COMMAND, id) delivers.
void BindCommandButton(QAbstractButton* button, int id, const Wnd* owner);

// Redraws every window of this thread (a new skin).
void RedrawAllWindows();

// The window's shape without the key colour: what SetTransparentKey applies.
QRegion ShapeWithoutKey(const QImage& image, COLORREF key);

} // namespace plat
