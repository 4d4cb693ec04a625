#pragma once

#include <optional>

#include <QImage>
#include <QRegion>
#include <QWidget>

#include "platform/core/MessageIds.h"
#include "platform/core/MessageQueue.h"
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
// sent messages, timers (WM_TIMER), commands (WM_COMMAND) and keys through HandleMessage, and a
// 32-bit back buffer of the widget's size. Windows live on the user-interface thread only.
//
// Life cycle: DestroyWindow sends WM_DESTROY (OnDestroy), ends the handle at once (its timers
// stop, posts to it fail), ends its child windows the same way and hides the widget; a window
// marked SetDeleteOnDestroy is then freed once control is back in the loop, so destroying a
// window from its own handler is safe. WM_CLOSE's default destroys the window.
//
// Drawing: the window's picture lives in the back buffer. Invalidate marks a region, which is
// drawn (OnDraw) into the back buffer when control returns to the loop, before a hold begins, or
// at UpdateWindow/PaintNow. The paint event only copies the back buffer, so it changes nothing and
// may run during a hold. A resize that arrives while the thread is held is taken (OnSize) after
// the hold; meanwhile the window shows its current back buffer.
//
// Derived classes override HandleMessage for their message map (plat::DispatchMessageMap) and
// call Wnd::HandleMessage for what their map does not hold.
class Wnd : public QWidget, public Receiver
{
public:
    explicit Wnd(QWidget* parent = nullptr);
    ~Wnd() override;

    // The handle's value; after DestroyWindow it no longer names a window.
    WindowHandle Handle() const { return m_handle.Get(); }
    // The window behind a handle; null when it is no Wnd, is gone, or belongs to another thread
    // (such a call is refused and logged).
    static Wnd* FromHandle(WindowHandle handle);

    bool DestroyWindow();
    bool IsDestroyed() const { return m_handle.Ended(); }
    void SetDeleteOnDestroy(bool on) { m_deleteOnDestroy = on; }
    // See plat::SetRunsDuringHolds: the window's messages, timers and drawing go on during holds.
    void SetRunsDuringHolds(bool runs);
    bool RunsDuringHolds() const { return m_runsDuringHolds; }

    // The numeric control id (GetDlgCtrlID); commands of controls carry it.
    int ControlId() const;
    void SetControlId(int id);

    QImage& BackBuffer() { return m_buffer; }
    const QImage& BackBuffer() const { return m_buffer; }
    RECT ClientRect() const { return RECT{0, 0, width(), height()}; }

    // Marks the rectangle (null: everything) to be drawn into the back buffer.
    void Invalidate(const RECT* rect = nullptr);
    // Draws what is marked into the back buffer and shows it now.
    void UpdateWindow();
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

    // A key message before it reaches its window, offered to that window and then to each
    // window above it up to its top-level window; true consumes it (a dialog turns Enter and
    // Escape into its commands here).
    virtual bool PreTranslateMessage(const MSG& msg);

    // Receiver: WM_TIMER -> OnTimer, WM_COMMAND -> OnCommand, WM_DESTROY -> OnDestroy, keys ->
    // OnKeyDown/OnKeyUp/OnChar, WM_CLOSE -> DestroyWindow. The title bar's close button sends
    // WM_CLOSE too, so a message map that handles WM_CLOSE decides whether the window closes.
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
    // While the handle still names the window.
    virtual void OnDestroy();
    // After the back buffer took the new size and was redrawn.
    virtual void OnSize(int cx, int cy);
    virtual void OnLButtonDown(UINT flags, POINT point);
    virtual void OnLButtonUp(UINT flags, POINT point);
    virtual void OnLButtonDblClk(UINT flags, POINT point);
    virtual void OnRButtonDown(UINT flags, POINT point);
    virtual void OnRButtonUp(UINT flags, POINT point);
    virtual void OnMouseMove(UINT flags, POINT point);
    virtual void OnMouseLeave();
    // Keys of the focused window. The defaults pass the key on to the parent widget, as Qt does
    // with a key nobody takes.
    virtual void OnKeyDown(UINT vk, UINT repeat, UINT flags);
    virtual void OnKeyUp(UINT vk, UINT repeat, UINT flags);
    virtual void OnChar(UINT ch, UINT repeat, UINT flags);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    friend void DrawPendingWindows(bool holdWindowsOnly);

    // Gives the back buffer the widget's size; true when it was made anew (and is blank).
    bool EnsureBuffer();
    void DrawIntoBuffer(const RECT& rect);
    // Draws the marked region; shows it now or lets Qt show it later.
    void DrawMarked(bool showNow);
    void TakeSize();
    void UpdateShape();
    // Ends this window and its child windows; the children first get their WM_DESTROY after it.
    void EndWindow();
    // Sends a key message; false when nobody took it (the event goes on to the parent).
    bool SendKey(UINT message, WPARAM wParam, LPARAM lParam);

    ReceiverHandle m_handle;
    QImage m_buffer;
    QRegion m_marked; // invalidated, not yet drawn
    std::optional<COLORREF> m_transparentKey;
    bool m_deleteOnDestroy = false;
    bool m_runsDuringHolds = false;
    bool m_sizePending = false; // a resize came during a hold
    bool m_keyPassed = false;   // the last key reached a default handler
};

// Draws every marked window of this thread into its back buffer; with holdWindowsOnly, only those
// that run during holds (the others wait until the hold ends). The pump calls it.
void DrawPendingWindows(bool holdWindowsOnly);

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
