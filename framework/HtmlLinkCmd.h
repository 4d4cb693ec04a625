#pragma once

#include <string>

#include "platform/core/WinTypes.h"

class CGameHtmlCtrl;

// One link clicked in a hall page. Links of the hall's own schemes are carried out after the
// click's navigation is cancelled: "voknew:" opens the page in the user's browser, "vokold:" loads
// it (signed) in the page's own control. Both become http addresses ("vokold://h/p" runs as
// "http://h/p"), and the signature goes only to the hall's own hosts (CGameApp::BuildUrl).
class CHtmlLinkCmd
{
public:
    CHtmlLinkCmd(std::string url, CGameHtmlCtrl* owner);
    virtual ~CHtmlLinkCmd();
    CHtmlLinkCmd(const CHtmlLinkCmd&) = delete;
    CHtmlLinkCmd& operator=(const CHtmlLinkCmd&) = delete;

    virtual BOOL IsOldLink() const;
    virtual BOOL IsNewLink() const;
    virtual BOOL IsBlank() const;
    virtual BOOL IsHttp() const;
    virtual BOOL IsAppLink() const;
    // An old or new link posts WM_HTML_RUNLINK with this command to the owner, which then owns
    // it; 1. Otherwise 0 and the caller keeps it.
    virtual BOOL Dispatch();
    virtual BOOL Run();
    // "http" followed by the address from its first ':' on; "http" alone without one.
    virtual std::string ToHttpUrl() const;

    const std::string& Url() const { return m_url; }
    // The freer of a posted command that never reached its handler.
    static void FreePosted(WPARAM command, LPARAM);

private:
    std::string m_url;
    CGameHtmlCtrl* m_owner;
};
