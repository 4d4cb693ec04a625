/*
 * Puts a page view where a dialog's placeholder stood and turns clicks on certain links into
 * deferred commands. A click is wrapped in a command and posted to this window, whose message
 * handler later runs and frees it. A command has one owner at a time: the click handler until
 * Dispatch succeeds, the queued message after that.
 */
#include "framework/HtmlCtrl.h"

#include <memory>
#include <vector>

#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include "framework/HtmlLinkCmd.h"
#include "platform/core/MessageIds.h"
#include "platform/core/Payload.h"

CHtmlCtrl::CHtmlCtrl(QWidget* parent)
    : CFixHtmlView(parent)
{
}

BOOL CHtmlCtrl::CreateFromStatic(int id, plat::Wnd* parentDialog)
{
    if (parentDialog == nullptr)
        return FALSE;
    QWidget* placeholder = plat::FindControl(parentDialog, id);
    if (placeholder == nullptr)
        return FALSE;
    // The geometry is relative to the placeholder's parent, so it stays right for the view once
    // that same parent is set below.
    const QRect place = placeholder->geometry();
    QWidget* holder = placeholder->parentWidget();
    placeholder->hide();
    placeholder->deleteLater();
    // deleteLater leaves the placeholder alive until control returns to the event loop. Its id is
    // cleared now so that two controls don't carry the same id meanwhile.
    plat::SetControlIdOf(placeholder, 0);
    setParent(holder);
    SetControlId(id);
    setGeometry(place);
    // Qt hides a widget when its parent changes, so it must be shown again.
    show();
    return TRUE;
}

CGameHtmlCtrl::CGameHtmlCtrl(QWidget* parent)
    : CHtmlCtrl(parent)
{
}

void CGameHtmlCtrl::OnBeforeNavigate2(const std::string& url, DWORD flags,
                                      const std::string& targetFrame,
                                      const std::vector<std::uint8_t>& postData,
                                      const std::string& headers, BOOL& cancel)
{
    auto* command = plat::NewPayload<CHtmlLinkCmd>(url, this);
    if (command->Dispatch() != FALSE) {
        cancel = TRUE; // the posted command now belongs to the message
        return;
    }
    // Dispatch refused the link, so the command still belongs here and is freed before the base
    // class treats the click as an ordinary navigation.
    plat::FreePayload(command);
    CHtmlCtrl::OnBeforeNavigate2(url, flags, targetFrame, postData, headers, cancel);
}

bool CGameHtmlCtrl::HandleMessage(plat::WindowHandle self, UINT message, WPARAM wParam,
                                  LPARAM lParam, LRESULT& result)
{
    if (message == WM_HTML_RUNLINK) {
        CHtmlLinkCmd* command = plat::FromParam<CHtmlLinkCmd>(wParam);
        command->Run();
        plat::FreePayload(command);
        result = 0;
        return true;
    }
    return CHtmlCtrl::HandleMessage(self, message, wParam, lParam, result);
}

void CGameHtmlCtrl::ClickLinkByText(const std::string& text)
{
    // Links are gathered first: following one may replace the document.
    std::vector<std::string> targets;
    const QString wanted = QString::fromStdString(text);
    for (QTextBlock block = Browser()->document()->begin(); block.isValid(); block = block.next()) {
        QString linkText;
        QString href;
        // Qt splits a link into several fragments where its formatting changes, so the text is
        // gathered until the address changes. A link reading "Play now" with "now" in bold arrives
        // as "Play " and "now" and is compared as a whole.
        const auto flush = [&] {
            if (!href.isEmpty() && linkText == wanted)
                targets.push_back(href.toStdString());
            linkText.clear();
            href.clear();
        };
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const QString anchor = format.isAnchor() ? format.anchorHref() : QString();
            if (anchor != href)
                flush();
            href = anchor;
            if (!anchor.isEmpty())
                linkText += fragment.text();
        }
        // A link at the end of a block has no later fragment to close it.
        flush();
    }
    for (const std::string& target : targets)
        Navigate2(target);
}
