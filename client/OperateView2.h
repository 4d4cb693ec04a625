#pragma once

#include <array>

#include "framework/GameFormView.h"
#include "platform/gui/Bitmap.h"

class QPushButton;

// The operation pane (form 267) at the top of the right column: rules page, settings, an unused
// button and exit, laid out for the pane's width (client::OperateButtonsFor) on the skin's
// background. The commands go on to the main window, which carries them out.
class COperateView2 : public CGameFormView
{
public:
    static constexpr int kRulesId = 1001;
    static constexpr int kSettingsId = 1002;
    static constexpr int kUnusedId = 1003;
    static constexpr int kExitId = 1004;

    explicit COperateView2(QWidget* parent = nullptr);
    ~COperateView2() override;

    virtual void OnInitialUpdate() {}
    // The background and the button size of the current skin; the frame calls it after every
    // skin change.
    void LoadSkin();
    // Button 1001-1004.
    QPushButton* Button(int id) const;

    bool HandleMessage(plat::WindowHandle self, UINT message, WPARAM wParam, LPARAM lParam,
                       LRESULT& result) override;

protected:
    void OnDraw(plat::Dc& dc, const RECT& dirty) override;
    void OnSize(int cx, int cy) override;
    bool OnCommand(int id, UINT code, LPARAM control) override;

private:
    void LayOutButtons();

    std::array<QPushButton*, 4> m_buttons{}; // Qt children
    plat::Bitmap m_background;
    int m_buttonWidth = 0;
    int m_buttonHeight = 0;
};
