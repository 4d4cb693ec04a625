#pragma once

#include <string>

#include "controls/SlidePopup.h"
#include "platform/core/WindowHandle.h"

// Another player's request to leave, answered from a sliding popup: the answer goes to the owner
// as WM_GAME_EXITREPLY (wParam the requester, lParam 1 agree / 0 refuse).
class CExitReplyPopup : public CSlidePopup
{
public:
    // The reason is the request's 64-byte field (GBK), terminated.
    CExitReplyPopup(plat::WindowHandle owner, int requester, const char* reason);
    ~CExitReplyPopup() override;

    int Requester() const { return m_requester; }

private:
    plat::WindowHandle m_owner;
    int m_requester;
    std::string m_reason;
};
