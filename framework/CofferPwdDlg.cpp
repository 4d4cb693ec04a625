/*
 * Asks for the answer to a protection challenge whose digits are painted straight onto the dialog.
 * SetChallenge comes before Run; OnInitDialog then builds the form and converts the glyph table
 * into bitmaps, which OnDraw places over an empty label. OnOK stores the parsed answer for
 * GetAnswer, while a cancelled run leaves it at 0, so the caller has to look at the run's result
 * first. The help link plays a sound and sends the page's address to the hall.
 */
#include "framework/CofferPwdDlg.h"

#include <QLabel>

#include "controls/LinkStatic.h"
#include "framework/GameApp.h"
#include "framework/GuardedEdit.h"
#include "platform/gui/Blit.h"
#include "platform/gui/Sound.h"

namespace
{

constexpr int kAnswerChars = 15;

// A glyph as a monochrome bitmap: 0 bits black, 1 bits white (the transparent colour).
plat::Bitmap GlyphBitmap(const fw::Glyph& glyph)
{
    plat::Bitmap bitmap(fw::kGlyphWidth, fw::kGlyphHeight, RGB(255, 255, 255));
    for (int y = 0; y < fw::kGlyphHeight; ++y) {
        for (int x = 0; x < fw::kGlyphWidth; ++x) {
            // Bit 15 is the leftmost pixel. With x ending at 13, the two lowest bits of a row are
            // never looked at.
            if ((glyph[static_cast<std::size_t>(y)] & (0x8000 >> x)) == 0)
                bitmap.SetPixel(x, y, RGB(0, 0, 0));
        }
    }
    return bitmap;
}

} // namespace

CCofferPwdDlg::CCofferPwdDlg(QWidget* parent)
    : CCofferDlgBase(28, parent)
{
}

std::string CCofferPwdDlg::HelpPageUrl(std::string_view webRoot)
{
    std::string root(webRoot);
    // Trailing slashes go first so that the path joins with exactly one: "root//" gives
    // "root/security/calculate.html".
    while (!root.empty() && root.back() == '/')
        root.pop_back();
    return root + "/security/calculate.html";
}

void CCofferPwdDlg::LoadDigitGlyphs()
{
    for (std::size_t i = 0; i < m_glyphs.size(); ++i)
        m_glyphs[i] = GlyphBitmap(fw::DigitGlyphs()[i]);
}

BOOL CCofferPwdDlg::OnInitDialog()
{
    setWindowTitle(QString::fromStdString(Name()));
    setFixedSize(320, 200);
    auto* picture = new QLabel(this);
    plat::SetControlIdOf(picture, IDC_COFFER_PICTURE);
    picture->setAlignment(Qt::AlignCenter);
    picture->setGeometry(10, 10, 48, 48);
    m_picture = plat::LoadResourceBitmap(IDB_COFFER_PICTURE);
    if (!m_picture.IsNull())
        picture->setPixmap(QPixmap::fromImage(m_picture.Image()));

    // This label stays without text and serves as the anchor for OnDraw. The digits reach 139
    // pixels to the right of its left edge, within its width of 180.
    auto* place = new QLabel(this);
    plat::SetControlIdOf(place, IDC_COFFER_CHALLENGE);
    place->setGeometry(70, 30, 180, fw::kGlyphHeight);

    m_edit = new CGuardedEdit(this);
    plat::SetControlIdOf(m_edit, IDC_COFFER_ANSWER);
    m_edit->setFont(BoldFont().QtFont());
    m_edit->setMaxLength(kAnswerChars);
    m_edit->setGeometry(70, 64, 180, 34);

    m_help = new CLinkStatic(QStringLiteral("如何计算保护密码?"), this, IDC_COFFER_HELP);
    m_help->SetUnderline(true);
    m_help->setGeometry(70, 104, 180, 20);
    m_help->SetClickHandler([this] { OnHelpLink(); });

    // Has to happen before the first painting, because OnDraw shows no digits while the
    // separator's bitmap is null.
    LoadDigitGlyphs();
    AddOkCancel();
    PlaceSeparator(3, 4);
    m_edit->setFocus();
    return TRUE;
}

void CCofferPwdDlg::OnDraw(plat::Dc& dc, const RECT& dirty)
{
    CCofferDlgBase::OnDraw(dc, dirty);
    const QWidget* place = plat::FindControl(this, IDC_COFFER_CHALLENGE);
    const std::optional<std::array<int, 8>> digits = fw::ChallengeDigits(m_challenge);
    // A challenge outside 0 to 99999999 has no digits, so nothing is drawn over the background
    // then.
    if (place == nullptr || !digits || m_glyphs[0].IsNull())
        return;
    // The form's offsets were taken from window rectangles, whose 28 pixels of title bar the
    // drawing took off again: in client coordinates the digits start at the placeholder itself.
    const QRect r = place->geometry();
    for (const fw::GlyphPlace& g : fw::ChallengeGlyphPlaces(*digits, r.left(), r.top()))
        TransparentBltDC(dc, g.x, g.y, fw::kGlyphWidth, fw::kGlyphHeight,
                         m_glyphs[static_cast<std::size_t>(g.glyph)], 0, 0, RGB(255, 255, 255));
}

void CCofferPwdDlg::OnOK()
{
    // The edit is unlocked before its text is read. A text without a number becomes the answer 0.
    m_edit->Unlock();
    m_answer = fw::ParseProtectAnswer(m_edit->GetText(kAnswerChars));
    EndDialog(IDOK);
}

bool CCofferPwdDlg::OnCommand(int id, UINT code, LPARAM control)
{
    // The link's own click handler acts; its command needs nothing more.
    if (id == IDC_COFFER_HELP)
        return true;
    return CCofferDlgBase::OnCommand(id, code, control);
}

void CCofferPwdDlg::OnHelpLink()
{
    // A widget still grabbing the mouse would go on receiving the mouse events while the hall is
    // asked for the page.
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    // The flags ask for a sound that neither holds up the handler nor cuts off one already
    // playing.
    PlayHallSound("common", "hit.wav", SND_ASYNC | SND_NOSTOP);
    CGameApp* app = CGameApp::Get();
    if (app == nullptr)
        return;
    app->SetBusyCursor(true);
    app->SendToHall(HelpPageUrl(app->Settings().hallWebRoot), 1);
    app->SetBusyCursor(false);
}
