/*
 * Lets a player who is leaving a running game go by force, ask the others for consent, or stay.
 * The choices are worked out without any window from the requests used and the no-escape flag, and
 * OnInitDialog puts them on the controls. OnCommand takes the request button itself and leaves
 * other commands to plat::Dialog. The request count lives in the game state, so it carries over
 * from one opening of the dialog to the next.
 */
#include "client/ExitRequestDlg.h"

#include <algorithm>
#include <cstdio>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "client/GameChatLines.h"
#include "client/GameSender.h"
#include "client/GameState.h"
#include "client/MainApp.h"
#include "platform/core/Text.h"
#include "platform/gui/Blit.h"
#include "platform/gui/Keys.h"
#include "platform/gui/Sound.h"

namespace
{

constexpr int kMaxRequests = 2;
constexpr int kButtonY = 115;
constexpr int kButtonHeight = 25;
constexpr int kRequestWidth = 82;
constexpr int kOtherWidth = 80;
constexpr int kWidth = 330;
constexpr int kHeight = 152;

// Null when the running application is not a CMainApp; the callers below allow for that.
CMainApp* MainApp()
{
    return dynamic_cast<CMainApp*>(CGameApp::Get());
}

void Place(QWidget* control, int x, int y, int w, int h)
{
    control->setGeometry(DpiScaleX(x), DpiScaleY(y), DpiScaleX(w), DpiScaleY(h));
}

} // namespace

namespace client
{

ExitRequestChoices ExitRequestChoicesFor(int requestsUsed, int noEscape)
{
    ExitRequestChoices c;
    // Held to 0-2 so the caption cannot show a negative number: 1 used gives (1), 3 used gives (0)
    // with the button disabled.
    const int left = std::clamp(kMaxRequests - requestsUsed, 0, kMaxRequests);
    char caption[32];
    std::snprintf(caption, sizeof caption, "请求退出(%d)", left);
    c.caption = caption;
    c.requestEnabled = requestsUsed < kMaxRequests;
    // With the forced button hidden, the other two are spread anew: 62-144 and 187-267 leave
    // margins of 62 and 63 in the width of 330.
    if (noEscape != 0) {
        c.forcedShown = false;
        c.requestX = 62;
        c.cancelX = 187;
    }
    return c;
}

} // namespace client

CExitRequestDlg::CExitRequestDlg(QWidget* parent)
    : plat::Dialog(parent)
    , m_reason(new QLineEdit(this))
    , m_request(new QPushButton(this))
    , m_forced(new QPushButton(QStringLiteral("强行退出"), this))
    , m_cancel(new QPushButton(QStringLiteral("继续游戏"), this))
{
    SetControlId(kFormId);
    setWindowTitle(QStringLiteral("请求退出"));
    setFixedSize(DpiScaleX(kWidth), DpiScaleY(kHeight));
    auto* text = new QLabel(QStringLiteral("游戏还没结束，强退操作将扣除大量积分。输入理由请求其他"
                                           "玩家同意。（最多20个汉字，最多请求2次）"),
                            this);
    text->setWordWrap(true);
    Place(text, 16, 10, kWidth - 32, 48);
    plat::SetControlIdOf(m_reason, kReasonId);
    Place(m_reason, 16, 66, kWidth - 32, 24);
    plat::BindCommandButton(m_request, kRequestId, this);
    plat::BindCommandButton(m_forced, IDOK, this);
    plat::BindCommandButton(m_cancel, IDCANCEL, this);
    // textEdited fires for the user's edits only, so the setText() in LimitReason() does not call
    // it again.
    QObject::connect(m_reason, &QLineEdit::textEdited, m_reason, [this] { LimitReason(); });
    // Comes last because it sets captions, visibility and positions on buttons that must exist by
    // now.
    OnInitDialog();
}

CExitRequestDlg::~CExitRequestDlg() = default;

void CExitRequestDlg::OnInitDialog()
{
    CMainApp* app = MainApp();
    // Without the application both values fall back to 0, which offers two requests and the forced
    // exit.
    const int used = app ? app->State().GetExitRequests(app->GetMyChair()) : 0;
    const int noEscape = app ? app->State().GetNoEscape() : 0;
    const client::ExitRequestChoices c = client::ExitRequestChoicesFor(used, noEscape);
    m_request->setText(QString::fromStdString(c.caption));
    m_request->setEnabled(c.requestEnabled);
    m_forced->setVisible(c.forcedShown);
    Place(m_request, c.requestX, kButtonY, kRequestWidth, kButtonHeight);
    Place(m_forced, c.forcedX, kButtonY, kOtherWidth, kButtonHeight);
    Place(m_cancel, c.cancelX, kButtonY, kOtherWidth, kButtonHeight);
}

// The system's edit counted its limit in bytes of the code page: 40 bytes, 20 Chinese
// characters; a longer paste is cut on a character boundary.
void CExitRequestDlg::LimitReason()
{
    const std::string gbk = plat::Utf8ToGbk(m_reason->text().toStdString());
    if (gbk.size() <= static_cast<std::size_t>(kReasonBytes))
        return;
    // setText() moves the cursor to the end, so the old position is kept and then limited to the
    // shortened text. For example, 39 letters and one Chinese character make 41 bytes, and the cut
    // leaves the 39 letters.
    const int cursor = m_reason->cursorPosition();
    m_reason->setText(QString::fromStdString(plat::GbkToUtf8(plat::CutGbk(gbk, kReasonBytes))));
    m_reason->setCursorPosition(std::min(cursor, static_cast<int>(m_reason->text().size())));
}

bool CExitRequestDlg::PreTranslateMessage(const MSG& msg)
{
    // Returns ahead of the base class so that its handling of Enter does not run; other messages
    // still reach it.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN)
        return false;
    return plat::Dialog::PreTranslateMessage(msg);
}

bool CExitRequestDlg::OnCommand(int id, UINT code, LPARAM control)
{
    if (id == kRequestId) {
        OnRequestExit();
        return true;
    }
    return plat::Dialog::OnCommand(id, code, control);
}

void CExitRequestDlg::OnOK()
{
    CMainApp* app = MainApp();
    // The flag is read again at the moment of the command, not taken from the button's visibility.
    // While it is set, the dialog simply stays open.
    if (app == nullptr || app->State().GetNoEscape() == 0)
        EndDialog(IDOK);
}

bool CExitRequestDlg::SendExitRequest(std::string_view reason)
{
    CMainApp* app = MainApp();
    return app != nullptr && app->Sender().SendExitRequest(reason) != FALSE;
}

// A request that did not go out is not counted and not announced: the player may try again or
// choose otherwise.
void CExitRequestDlg::OnRequestExit()
{
    // OnCommand() passes the command on without looking at the button, so a used-up request is
    // stopped here.
    if (!m_request->isEnabled())
        return;
    CMainApp* app = MainApp();
    if (app == nullptr || !SendExitRequest(plat::Utf8ToGbk(m_reason->text().toStdString())))
        return;
    const int own = app->GetMyChair();
    // The next opening reads this count: after a first request the caption goes from (2) to (1).
    app->State().SetExitRequests(own, app->State().GetExitRequests(own) + 1);
    PlayResSound(kRequestSound);
    char line[256];
    std::snprintf(line, sizeof line, " <c=%d>%s请求退出 \r\n", kChatColour,
                  client::ChatName(app->Room().GetPlayerName(app->GetUserId())).c_str());
    app->AppendChatText(line);
    SendMessage(Handle(), WM_CLOSE, 0, 0);
}
