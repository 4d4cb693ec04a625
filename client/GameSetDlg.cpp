/*
 * Edits a private copy of the settings, m_values, through two check boxes and a colour button. The
 * constructor builds the controls and fills them from that copy. Picking a colour changes the copy
 * and the swatch at once, while the check boxes are read only when OK is pressed. OK then passes
 * the two flags to the application's settings and runs the save callback; the chosen colour stays
 * in the copy for BankerColor() to return.
 */
#include "client/GameSetDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CGameSetDlg::CGameSetDlg(const client::GameSettings& values, client::GameSettings& applied,
                         std::function<void()> save, QWidget* parent)
    : plat::Dialog(parent)
    , m_values(values)
    , m_applied(applied)
    , m_save(std::move(save))
{
    SetControlId(kFormId);
    setWindowTitle(QStringLiteral("设置"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("打牌设置"), this);
    auto* grid = new QGridLayout(group);
    m_silence = new QCheckBox(QStringLiteral("打牌时保持安静"), group);
    plat::SetControlIdOf(m_silence, kSilenceId);
    m_reject = new QCheckBox(QStringLiteral("不接受看牌请求"), group);
    plat::SetControlIdOf(m_reject, kRejectId);
    m_banker = new QPushButton(group);
    m_banker->setFixedSize(40, 18);
    plat::BindCommandButton(m_banker, kBankerColorId, this);
    grid->addWidget(m_silence, 0, 0, 1, 2);
    grid->addWidget(m_reject, 1, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("庄家标记"), group), 2, 0);
    grid->addWidget(m_banker, 2, 1);
    layout->addWidget(group);
    client::AddOkCancel(layout, this);
    // Has to come last: it uses all three control pointers, which are null until the lines above
    // have set them.
    OnInitDialog();
}

CGameSetDlg::~CGameSetDlg() = default;

std::array<COLORREF, client::ColourChoice::kCustom>& CGameSetDlg::CustomColours()
{
    static std::array<COLORREF, client::ColourChoice::kCustom> colours{};
    return colours;
}

void CGameSetDlg::OnInitDialog()
{
    m_silence->setChecked(m_values.silence != 0);
    m_reject->setChecked(m_values.rejectKanPaiAsk != 0);
    ShowBankerColor();
}

bool CGameSetDlg::OnCommand(int id, UINT code, LPARAM control)
{
    if (id == kBankerColorId) {
        OnBankerColor();
        return true;
    }
    return plat::Dialog::OnCommand(id, code, control);
}

bool CGameSetDlg::ChooseColour(COLORREF& colour)
{
    client::CColourChooser chooser(colour, CustomColours(), this);
    if (chooser.DoModal(this) != IDOK)
        return false;
    colour = chooser.GetColour();
    return true;
}

void CGameSetDlg::OnBankerColor()
{
    // The chooser works on a local colour, so cancelling leaves both m_values and the swatch as
    // they were.
    COLORREF colour = static_cast<COLORREF>(m_values.bankerColor);
    if (!ChooseColour(colour))
        return;
    m_values.bankerColor = static_cast<int>(colour);
    ShowBankerColor();
}

void CGameSetDlg::ShowBankerColor()
{
    client::PaintSwatch(m_banker, static_cast<COLORREF>(m_values.bankerColor));
}

void CGameSetDlg::OnOK()
{
    m_values.silence = m_silence->isChecked() ? 1 : 0;
    m_values.rejectKanPaiAsk = m_reject->isChecked() ? 1 : 0;
    // The flags must reach m_applied before m_save runs, or the callback would still find the old
    // ones there. An empty callback is skipped because calling an empty std::function throws.
    m_applied.silence = m_values.silence;
    m_applied.rejectKanPaiAsk = m_values.rejectKanPaiAsk;
    if (m_save)
        m_save();
    EndDialog(IDOK);
}
