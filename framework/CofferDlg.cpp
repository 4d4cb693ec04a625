/*
 * Shows the coffer's balance below a banner page and opens the take or save dialog from two
 * buttons. Run builds the form through OnInitDialog, so the name and the balance have to be set
 * before it. The button commands arrive in OnCommand, which passes them to OnTake or OnSave, and
 * each of these runs its transfer dialog modally over this one. An OK from there ends this dialog
 * with OK as well; any other result leaves it open.
 */
#include "framework/CofferDlg.h"

#include <QLabel>
#include <QPushButton>

#include "framework/CofferTransferDlg.h"
#include "framework/GameApp.h"
#include "framework/HallUrls.h"
#include "framework/Helpers.h"
#include "framework/HtmlCtrl.h"

namespace
{

constexpr int kBannerHeight = 58;

} // namespace

CCofferDlg::CCofferDlg(QWidget* parent)
    : CCofferDlgBase(36, parent)
{
}

CCofferDlg::~CCofferDlg() = default;

BOOL CCofferDlg::OnInitDialog()
{
    setWindowTitle(QString::fromStdString(Name()));
    setFixedSize(360, 200);
    auto* placeholder = new QLabel(this);
    plat::SetControlIdOf(placeholder, IDC_COFFER_BANNER);
    placeholder->setGeometry(0, 0, width(), kBannerHeight);
    m_banner = new CGameHtmlCtrl(this);
    // When this fails the banner gets no page, but the rest of the form is still built.
    if (m_banner->CreateFromStatic(IDC_COFFER_BANNER, this) != FALSE) {
        m_banner->setGeometry(0, 0, width(), kBannerHeight);
        m_banner->SetDomainFile(fw::GetDomainListPath());
        m_banner->SetRestrict(1);
        // The address needs the application's INI path and web root, so without an application
        // object the banner stays unloaded.
        if (const CGameApp* app = CGameApp::Get())
            m_banner->Navigate2(
                fw::GetCofferUrl(app->GetGameIniPath(), app->Settings().hallWebRoot));
    }

    // The label takes the balance once, here; a later SetBalance does not change the text on show.
    auto* balance = new QLabel(QString::asprintf("%d 两", m_balance), this);
    plat::SetControlIdOf(balance, IDC_COFFER_BALANCE);
    balance->setFont(BoldFont().QtFont());
    balance->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    balance->setAlignment(Qt::AlignCenter);
    balance->setGeometry(10, kBannerHeight + 10, width() - 20, 50);

    auto* take = new QPushButton(QStringLiteral("取银子"), this);
    auto* save = new QPushButton(QStringLiteral("存银子"), this);
    plat::SetControlIdOf(take, IDC_COFFER_TAKE);
    plat::SetControlIdOf(save, IDC_COFFER_SAVE);
    take->setGeometry(width() / 2 - 110, height() - 44, 100, 30);
    save->setGeometry(width() / 2 + 10, height() - 44, 100, 30);
    plat::BindCommandButton(take, IDC_COFFER_TAKE, this);
    plat::BindCommandButton(save, IDC_COFFER_SAVE, this);
    auto* separator = new QWidget(this);
    plat::SetControlIdOf(separator, IDC_COFFER_SEPARATOR);
    // Measured from the bottom edge like the buttons: at height 200 the line lies at 146 and the
    // buttons start at 156. The base's OnDraw finds the place by the control id.
    separator->setGeometry(10, height() - 54, width() - 20, 2);
    return TRUE;
}

bool CCofferDlg::OnCommand(int id, UINT code, LPARAM control)
{
    if (id == IDC_COFFER_TAKE) {
        OnTake();
        return true;
    }
    if (id == IDC_COFFER_SAVE) {
        OnSave();
        return true;
    }
    return CCofferDlgBase::OnCommand(id, code, control);
}

void CCofferDlg::OnTake()
{
    CCofferTakeDlg take;
    take.SetName(Name());
    if (take.Run(this) == IDOK)
        EndDialog(IDOK);
}

void CCofferDlg::OnSave()
{
    CCofferSaveDlg save;
    save.SetName(Name());
    if (save.Run(this) == IDOK)
        EndDialog(IDOK);
}
