#pragma once

#include <string>

#include "framework/FixHtmlView.h"

class CHtmlLinkCmd;

// The page view as a control of a dialog: made in place of a placeholder static, owned by the
// dialog as a member (its window ending never frees it).
class CHtmlCtrl : public CFixHtmlView
{
public:
    explicit CHtmlCtrl(QWidget* parent = nullptr);

    // Takes the place, id and parent of the dialog's control with that id, which is destroyed;
    // FALSE when there is none.
    BOOL CreateFromStatic(int id, plat::Wnd* parentDialog);
};

// A hall page whose links of the hall's schemes become commands (CHtmlLinkCmd) instead of
// navigations.
class CGameHtmlCtrl : public CHtmlCtrl
{
public:
    explicit CGameHtmlCtrl(QWidget* parent = nullptr);

    // Follows every link of the page whose text is exactly this one (UTF-8).
    void ClickLinkByText(const std::string& text);

    bool HandleMessage(plat::WindowHandle self, UINT message, WPARAM wParam, LPARAM lParam,
                       LRESULT& result) override;

protected:
    void OnBeforeNavigate2(const std::string& url, DWORD flags, const std::string& targetFrame,
                           const std::vector<std::uint8_t>& postData, const std::string& headers,
                           BOOL& cancel) override;
};
