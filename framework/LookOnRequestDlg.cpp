#include "framework/LookOnRequestDlg.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include "controls/LinkStatic.h"
#include "framework/GameApp.h"
#include "framework/Helpers.h"
#include "platform/core/Text.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Sound.h"

namespace
{

// Template 148 is 115 x 41 dialog units; its controls keep their places in the popup's size.
constexpr int kTemplateWidth = 115;
constexpr int kTemplateHeight = 41;

// A plain face where the portrait and the default bitmap are both missing.
QPixmap DrawnFace(QSize size)
{
    QPixmap face(size);
    face.fill(Qt::transparent);
    QPainter p(&face);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 230, 230));
    p.drawEllipse(QRect(QPoint(0, 0), size).adjusted(1, 1, -1, -1));
    return face;
}

} // namespace

CLookOnRequestDlg::CLookOnRequestDlg(plat::WindowHandle owner, int requester)
    : m_owner(owner)
    , m_requester(requester)
{
}

CLookOnRequestDlg::~CLookOnRequestDlg() = default;

void CLookOnRequestDlg::SetPopupSize(int width, int height)
{
    m_width = width;
    m_height = height;
    SetSize(width, height);
}

BOOL CLookOnRequestDlg::OnInitDialog()
{
    if (!CSlidePopup::OnInitDialog())
        return FALSE;
    const int w = m_width;
    const int h = m_height;
    const auto place = [&](QWidget* control, int x, int y, int cx, int cy) {
        control->setGeometry(x * w / kTemplateWidth, y * h / kTemplateHeight,
                             cx * w / kTemplateWidth, cy * h / kTemplateHeight);
        control->show();
    };
    const CGameApp* app = CGameApp::Get();
    std::string name;
    int portrait = 0;
    if (app != nullptr) {
        name = app->Room().GetPlayerName(m_requester);
        portrait = app->Room().GetPlayerPortraitId(m_requester);
    }

    auto* face = new QLabel(this);
    plat::SetControlIdOf(face, kFaceId);
    place(face, 2, 2, 15, 14);
    plat::Bitmap bitmap =
        plat::LoadBitmapFile(fw::GetPortraitDir() + std::to_string(portrait) + "_0.bmp");
    if (bitmap.IsNull())
        bitmap = plat::LoadResourceBitmap(kDefaultFace);
    face->setScaledContents(true);
    face->setPixmap(bitmap.IsNull() ? DrawnFace(face->size()) : QPixmap::fromImage(bitmap.Image()));

    auto* ask = new QLabel(QString::fromUtf8("请求\n看牌"), this);
    place(ask, 4, 25, 16, 16);

    auto* who = new CLinkStatic(QString::fromStdString(plat::GbkToUtf8(name)), this, kNameId);
    who->SetColours(0xFFFFFF, 0xFFFFFF, 0xFFFFFF);
    who->SetHandCursor(nullptr);
    place(who, 27, 8, 85, 8);
    // The two answers are underlined, so they read as links and not as plain text.
    auto* allow = new CLinkStatic(QString::fromUtf8("同意"), this, kAllowId);
    allow->SetColours(0, 0, 0xFFFFFF);
    allow->SetUnderline(true);
    place(allow, 33, 28, 22, 8);
    auto* refuse = new CLinkStatic(QString::fromUtf8("拒绝"), this, kRefuseId);
    refuse->SetColours(0, 0, 0xFFFFFF);
    refuse->SetUnderline(true);
    place(refuse, 74, 28, 22, 8);
    return TRUE;
}

void CLookOnRequestDlg::Answer(int allow)
{
    // A widget that kept the mouse grab would go on receiving the mouse events after the popup has
    // closed.
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    PlayResSound(kAnswerSound);
    Close();
    PostMessage(m_owner, WM_GAME_LOOKONREPLY, static_cast<WPARAM>(m_requester), allow);
}

bool CLookOnRequestDlg::OnCommand(int id, UINT code, LPARAM control)
{
    if (id == kAllowId || id == kRefuseId) {
        Answer(id == kAllowId ? 1 : 0);
        return true;
    }
    return CSlidePopup::OnCommand(id, code, control);
}
