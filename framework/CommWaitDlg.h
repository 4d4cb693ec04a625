#pragma once

#include <memory>
#include <string>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Wnd.h"

class CWaitBar;

// The small topmost window that shows what the client is doing while the user-interface thread
// waits for the server: a status text over the skin's background and the animated bar. It takes
// no input (Enter and Escape do nothing) and runs during holds: the communication thread drives it
// with posted WM_COMM_STATUS messages, and its hide timer and the bar's timer keep running while
// the user-interface thread waits.
class CCommWaitDlg : public plat::Wnd
{
public:
    static constexpr int kTextId = 1009;
    static constexpr UINT_PTR kHideTimer = 100;
    static constexpr UINT kBarPeriodMs = 200;
    static constexpr COLORREF kDefaultBarForeground = 0x1A462E;
    static constexpr COLORREF kDefaultBarBackground = 0x429473;

    // Skinned from the skin.ini path (may be empty) before it is first shown.
    explicit CCommWaitDlg(const std::string& skinIni);
    ~CCommWaitDlg() override;

    // Shows the text; seconds > 0 (re)starts the hide timer, 0 leaves a running one alone.
    void ShowText(const std::string& utf8, int seconds);
    void Hide();
    // Keeps the path and re-reads the background and the bar colours from it.
    void OnSkinPath(const std::string& skinIni);

    const std::string& Text() const { return m_text; }
    const CWaitBar& Bar() const { return *m_bar; }
    bool HasBackground() const { return !m_background.IsNull(); }

    bool HandleMessage(plat::WindowHandle self, UINT message, WPARAM wParam, LPARAM lParam,
                       LRESULT& result) override;

protected:
    void OnDraw(plat::Dc& dc, const RECT& dirty) override;
    void OnTimer(UINT_PTR id) override;

private:
    void LoadSkin();
    void DrawBackground(plat::Dc& dc, const RECT& rect);

    CWaitBar* m_bar = nullptr; // a Qt child
    UINT_PTR m_hideTimer = 0;
    plat::Bitmap m_background;
    std::string m_skinIni;
    std::string m_text;
    RECT m_textRect{};
};
