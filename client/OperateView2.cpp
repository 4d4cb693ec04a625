/*
 * Shows four command buttons on a tiled skin background and passes the commands of three on to the
 * main window. A click returns here as OnCommand, through the binding made in the constructor. The
 * button size is 0 until LoadSkin has run; both it and OnSize end in the same layout step, so
 * either may come first.
 */
#include "client/OperateView2.h"

#include <QPushButton>

#include "client/PaneLayout.h"
#include "framework/GameApp.h"
#include "framework/GameSkinManager.h"
#include "framework/GameTableView.h"
#include "platform/gui/Blit.h"
#include "platform/gui/SkinLib.h"

namespace
{

// Our skins draw no faces on these buttons, so they carry their names.
constexpr const char* kCaptions[] = {"游戏规则", "设置", "", "退出"};

} // namespace

COperateView2::COperateView2(QWidget* parent)
    : CGameFormView(parent)
{
    for (int i = 0; i < 4; ++i) {
        auto* button = new QPushButton(QString::fromUtf8(kCaptions[i]), this);
        // A click must not take the keyboard focus from another pane.
        button->setFocusPolicy(Qt::NoFocus);
        // Ids follow the index, 0 giving 1001 and 3 giving 1004, so the captions, m_buttons and
        // the layout's x values must keep one order.
        plat::BindCommandButton(button, kRulesId + i, this);
        m_buttons[static_cast<std::size_t>(i)] = button;
    }
}

COperateView2::~COperateView2() = default;

QPushButton* COperateView2::Button(int id) const
{
    const int i = id - kRulesId;
    return i >= 0 && i < 4 ? m_buttons[static_cast<std::size_t>(i)] : nullptr;
}

void COperateView2::LoadSkin()
{
    m_background = skinppGetBitmapRes("OperateBK");
    CGameApp* app = GetApp();
    const CGameSkinManager* skins = app != nullptr ? app->GetSkinManager() : nullptr;
    m_buttonWidth = skins != nullptr ? skins->GetButtonWidth() : 0;
    m_buttonHeight = skins != nullptr ? skins->GetButtonHeight() : 0;
    LayOutButtons();
    Invalidate();
}

void COperateView2::OnDraw(plat::Dc& dc, const RECT& /*dirty*/)
{
    const CGameApp* app = GetApp();
    const CGameTableView* table = app != nullptr ? app->GetTableView() : nullptr;
    // The table's colour goes along with the bitmap, or 0 while there is no table view.
    TileBitmap(dc, ClientRect(), m_background, table != nullptr ? table->TableColour() : 0);
}

void COperateView2::OnSize(int cx, int cy)
{
    CGameFormView::OnSize(cx, cy);
    Invalidate();
    LayOutButtons();
}

void COperateView2::LayOutButtons()
{
    const client::OperateButtons place =
        client::OperateButtonsFor(width(), height(), m_buttonWidth, m_buttonHeight);
    for (std::size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setGeometry(place.x[i], place.y, m_buttonWidth, m_buttonHeight);
}

bool COperateView2::OnCommand(int id, UINT code, LPARAM control)
{
    if (id == kRulesId || id == kSettingsId || id == kExitId) {
        // The button's id is sent unchanged, so these ids must equal the frame's command ids.
        SendMessage(plat::GetMainWindow(), WM_COMMAND, plat::MakeCommandParam(id, code), 0);
        return true;
    }
    if (id == kUnusedId)
        return true;
    return CGameFormView::OnCommand(id, code, control);
}

bool COperateView2::HandleMessage(plat::WindowHandle self, UINT message, WPARAM wParam,
                                  LPARAM lParam, LRESULT& result)
{
    // Room entry changes nothing here, and the base class does not get to see it.
    if (message == WM_GAME_ROOMENTERED)
        return true;
    return CGameFormView::HandleMessage(self, message, wParam, lParam, result);
}
