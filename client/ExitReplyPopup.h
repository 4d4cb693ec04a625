#pragma once

#include <string>

#include "controls/SlidePopup.h"
#include "platform/core/WindowHandle.h"

// Another player's request to leave, answered from a sliding popup: the answer goes to the owner
// as WM_GAME_EXITREPLY (wParam the requester, lParam 1 agree / 0 refuse), once; closing without
// an answer posts nothing.
class CExitReplyPopup : public CSlidePopup
{
public:
    static constexpr int kTemplateId = 271;
    static constexpr int kPortraitId = 1077;
    static constexpr int kAskId = 1078;
    static constexpr int kNameId = 1079;
    static constexpr int kAgreeId = 1080;
    static constexpr int kRefuseId = 1083;
    static constexpr int kReasonId = 1086;
    static constexpr int kDefaultPortrait = 162;
    static constexpr int kAnswerSound = 29010;

    // The reason is the request's 64-byte field (GBK), terminated.
    CExitReplyPopup(plat::WindowHandle owner, int requester, const char* reason);
    ~CExitReplyPopup() override;

    int Requester() const { return m_requester; }

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(int id, UINT code, LPARAM control) override;

private:
    void LoadPortrait();
    void Answer(int agree);

    plat::WindowHandle m_owner;
    int m_requester;
    std::string m_reason;
    bool m_answered = false;
};
