#pragma once

#include "platform/gui/Bitmap.h"
#include "platform/gui/Wnd.h"

class CGameApp;

// The base of every pane of the game window. It remembers its client size so that derived size
// handlers act only on a real change, and keeps a memory bitmap for off-screen drawing. Panes
// paint everything themselves.
class CGameFormView : public plat::Wnd
{
public:
    explicit CGameFormView(QWidget* parent = nullptr);
    ~CGameFormView() override;

    // Shows or hides a child control; the skin engine hears of a hide first.
    virtual void ShowControl(QWidget* control, int showCommand);
    // Everything drawn again and shown at once.
    virtual void Redraw();
    virtual CGameApp* GetApp() const;

    int GetClientWidth() const { return m_lastWidth; }
    int GetClientHeight() const { return m_lastHeight; }

protected:
    // 0 when either side is 0 or the size is the one stored; else stores it and returns 1.
    // Derived size handlers call it first and act only on 1.
    int CheckSize(int cx, int cy);

    plat::Bitmap m_memory;

private:
    int m_lastWidth = 0;
    int m_lastHeight = 0;
};
