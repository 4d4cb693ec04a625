#pragma once

#include "controls/SlidePopup.h"

class CLinkStatic;
class QLabel;

// The sliding popup that asks whether a looker-on may see the user's cards: the requester's
// face and name, "同意" and "拒绝". The answer goes to the owner as WM_GAME_LOOKONREPLY
// (wParam the requester, lParam 1 allow, 0 refuse); closing without an answer posts nothing.
class CLookOnRequestDlg : public CSlidePopup
{
public:
    static constexpr int kFaceId = 1016;
    static constexpr int kNameId = 1015;
    static constexpr int kAllowId = 1017;
    static constexpr int kRefuseId = 1018;
    static constexpr int kDefaultFace = 162;
    static constexpr int kAnswerSound = 29010;

    CLookOnRequestDlg(plat::WindowHandle owner, int requester);
    ~CLookOnRequestDlg() override;

    int Requester() const { return m_requester; }
    // The popup's size; its controls keep their template places within it.
    void SetPopupSize(int width, int height);

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(int id, UINT code, LPARAM control) override;

private:
    void Answer(int allow);

    plat::WindowHandle m_owner;
    int m_requester;
    int m_width = 160;
    int m_height = 80;
};
