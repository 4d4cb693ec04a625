/*
 * Fills a sliding popup with the requester's portrait, name and reason plus two links for the
 * answer. A click on a link comes in through OnCommand, and Answer turns it into a single message
 * posted to the owner; nothing is sent to the server from here. Player data is looked up by user
 * id when the popup is initialised, not when it is constructed.
 */
#include "client/ExitReplyPopup.h"

#include <cstring>

#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>

#include "controls/LinkStatic.h"
#include "framework/GameApp.h"
#include "framework/Helpers.h"
#include "platform/core/Text.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Blit.h"
#include "platform/gui/Sound.h"

namespace
{

constexpr COLORREF kWhite = 0xFFFFFF;

// Places in design pixels of the 200 x 105 popup, scaled as the popup's size is.
void Place(QWidget* control, int x, int y, int w, int h)
{
    // Qt keeps a child hidden when it is added to a parent that is already visible, so each
    // control is shown explicitly.
    control->setGeometry(DpiScaleX(x), DpiScaleY(y), DpiScaleX(w), DpiScaleY(h));
    control->show();
}

} // namespace

// strnlen stops at 64 bytes, so a field without a terminator is not read past its end; a null
// reason becomes an empty text.
CExitReplyPopup::CExitReplyPopup(plat::WindowHandle owner, int requester, const char* reason)
    : m_owner(owner)
    , m_requester(requester)
    , m_reason(reason ? std::string(reason, strnlen(reason, 64)) : std::string())
{
}

CExitReplyPopup::~CExitReplyPopup() = default;

BOOL CExitReplyPopup::OnInitDialog()
{
    if (!CSlidePopup::OnInitDialog())
        return FALSE;
    auto* portrait = new QLabel(this);
    plat::SetControlIdOf(portrait, kPortraitId);
    Place(portrait, 8, 8, 32, 32);
    // LoadPortrait finds the label by its control id, so the id has to be set before this call.
    LoadPortrait();

    auto* ask = new QLabel(QStringLiteral("请求\n退出"), this);
    plat::SetControlIdOf(ask, kAskId);
    Place(ask, 10, 48, 32, 32);

    const CGameApp* app = CGameApp::Get();
    // Without an application object the name stays empty and the popup still opens.
    const std::string name = app ? app->Room().GetPlayerName(m_requester) : std::string();
    auto* who = new CLinkStatic(QString::fromStdString(plat::GbkToUtf8(name)), this, kNameId);
    who->SetColours(kWhite, kWhite, kWhite);
    Place(who, 48, 8, 144, 16);

    auto* reason = new QPlainTextEdit(QString::fromStdString(plat::GbkToUtf8(m_reason)), this);
    plat::SetControlIdOf(reason, kReasonId);
    reason->setReadOnly(true);
    reason->setEnabled(false);
    Place(reason, 48, 28, 144, 46);

    auto* agree = new CLinkStatic(QStringLiteral("同意"), this, kAgreeId);
    agree->SetColours(0, 0, kWhite);
    Place(agree, 70, 82, 30, 16);
    auto* refuse = new CLinkStatic(QStringLiteral("拒绝"), this, kRefuseId);
    refuse->SetColours(0, 0, kWhite);
    Place(refuse, 130, 82, 30, 16);
    return TRUE;
}

// Tries the player's own picture first, for example "12_0.bmp" for portrait id 12, then the
// built-in default. If both fail, the label gets an empty pixmap.
void CExitReplyPopup::LoadPortrait()
{
    auto* portrait = qobject_cast<QLabel*>(plat::FindControl(this, kPortraitId));
    if (portrait == nullptr)
        return;
    const CGameApp* app = CGameApp::Get();
    const int id = app ? app->Room().GetPlayerPortraitId(m_requester) : 0;
    plat::Bitmap bitmap =
        plat::LoadBitmapFile(fw::GetPortraitDir() + std::to_string(id) + "_0.bmp");
    if (bitmap.IsNull())
        bitmap = plat::LoadResourceBitmap(kDefaultPortrait);
    portrait->setPixmap(bitmap.IsNull() ? QPixmap() : QPixmap::fromImage(bitmap.Image()));
}

// One answer per request: a second click, or a command that reaches the popup while it slides
// away, sends nothing more.
void CExitReplyPopup::Answer(int agree)
{
    if (m_answered)
        return;
    // Set before anything else happens, so a command arriving during the steps below already finds
    // the request answered.
    m_answered = true;
    // A widget that still held the mouse grab would go on taking all mouse input while the popup
    // goes away.
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    PlayResSound(kAnswerSound);
    Close();
    // Posted rather than sent, so the owner handles the answer from its message queue after this
    // method has returned.
    PostMessage(m_owner, WM_GAME_EXITREPLY, static_cast<WPARAM>(m_requester), agree);
}

bool CExitReplyPopup::OnCommand(int id, UINT code, LPARAM control)
{
    if (id == kAgreeId || id == kRefuseId) {
        Answer(id == kAgreeId ? 1 : 0);
        return true;
    }
    return CSlidePopup::OnCommand(id, code, control);
}
