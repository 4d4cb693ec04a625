/*
 * Carries out a clicked link in two steps. Dispatch posts the command to its owner's window if the
 * scheme is one of the hall's two, and Run, called when that message arrives, opens or loads the
 * page. Commands must be made with NewPayload, because they are released with FreePayload on both
 * the handled and the undelivered path.
 */
#include "framework/HtmlLinkCmd.h"

#include "framework/GameApp.h"
#include "framework/HtmlCtrl.h"
#include "framework/LinkPolicy.h"
#include "platform/core/MessageIds.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/Payload.h"

CHtmlLinkCmd::CHtmlLinkCmd(std::string url, CGameHtmlCtrl* owner)
    : m_url(std::move(url))
    , m_owner(owner)
{
}

CHtmlLinkCmd::~CHtmlLinkCmd() = default;

BOOL CHtmlLinkCmd::IsOldLink() const
{
    return fw::StartsWithNoCase(m_url, "vokold:");
}

BOOL CHtmlLinkCmd::IsNewLink() const
{
    return fw::StartsWithNoCase(m_url, "voknew:");
}

BOOL CHtmlLinkCmd::IsBlank() const
{
    // The length test makes this a match of the whole address, so "about:blank#x" is not blank.
    return m_url.size() == 11 && fw::StartsWithNoCase(m_url, "about:blank");
}

BOOL CHtmlLinkCmd::IsHttp() const
{
    return fw::StartsWithNoCase(m_url, "http:");
}

BOOL CHtmlLinkCmd::IsAppLink() const
{
    return fw::StartsWithNoCase(m_url, "vokapp:");
}

BOOL CHtmlLinkCmd::Dispatch()
{
    if ((!IsOldLink() && !IsNewLink()) || m_owner == nullptr)
        return FALSE;
    // After this call the message owns the command, and a caller that gets TRUE must not free it.
    plat::PostOwned(m_owner->Handle(), WM_HTML_RUNLINK, plat::ToWParam(this), 0, &FreePosted);
    return TRUE;
}

BOOL CHtmlLinkCmd::Run()
{
    const std::string url = ToHttpUrl();
    CGameApp* app = CGameApp::Get();
    // Signing is asked for only when the app exists and is not in no-hall mode.
    const int sign = app != nullptr && app->IsNoHallMode() == 0 ? 1 : 0;
    if (IsNewLink()) {
        if (app != nullptr)
            app->OpenUrl(url, sign);
    } else if (IsOldLink() && m_owner != nullptr) {
        m_owner->Navigate2(app != nullptr ? app->BuildUrl(url, sign) : url);
    }
    return TRUE;
}

std::string CHtmlLinkCmd::ToHttpUrl() const
{
    const std::size_t colon = m_url.find(':');
    return colon == std::string::npos ? "http" : "http" + m_url.substr(colon);
}

void CHtmlLinkCmd::FreePosted(WPARAM command, LPARAM)
{
    plat::FreePayload(plat::FromParam<CHtmlLinkCmd>(command));
}
