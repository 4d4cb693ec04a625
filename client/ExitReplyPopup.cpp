#include "client/ExitReplyPopup.h"

#include <cstring>

CExitReplyPopup::CExitReplyPopup(plat::WindowHandle owner, int requester, const char* reason)
    : m_owner(owner)
    , m_requester(requester)
    , m_reason(reason ? std::string(reason, strnlen(reason, 64)) : std::string())
{
}

CExitReplyPopup::~CExitReplyPopup() = default;
