/*
 * Edits six amounts in a grid of text fields and writes them to the user's data file on OK.
 * SetAmounts comes before Run, whose OnInitDialog creates the fields and fills them through
 * ShowAmounts. OnOK reads the fields back into m_amounts, where Amounts() finds them afterwards.
 */
#include "framework/CofferFixDlg.h"

#include <QLineEdit>

#include "framework/CofferAmounts.h"
#include "framework/CofferLogic.h"
#include "framework/GameApp.h"
#include "framework/Helpers.h"
#include "platform/core/Profile.h"

namespace
{

constexpr int kTypedChars = 29;

} // namespace

CCofferFixDlg::CCofferFixDlg(QWidget* parent)
    : CCofferDlgBase(16, parent)
{
}

BOOL CCofferFixDlg::OnInitDialog()
{
    setWindowTitle(QString::fromStdString(Name()));
    setFixedSize(260, 240);
    for (int i = 0; i < kAmounts; ++i) {
        auto* edit = new QLineEdit(this);
        plat::SetControlIdOf(edit, IDC_COFFER_FIX_FIRST + i);
        edit->setFont(BoldFont().QtFont());
        edit->setMaxLength(kTypedChars);
        // Two columns, three rows: slot 3 has column 1 and row 1, so it lies at x 135, y 56.
        edit->setGeometry(10 + (i % 2) * 125, 12 + (i / 2) * 44, 115, 30);
        m_edits[static_cast<std::size_t>(i)] = edit;
    }
    ShowAmounts();
    AddOkCancel();
    PlaceSeparator(4, 5);
    return TRUE;
}

void CCofferFixDlg::ShowAmounts()
{
    for (std::size_t i = 0; i < m_edits.size(); ++i) {
        if (m_edits[i] != nullptr)
            m_edits[i]->setText(QString::number(m_amounts[i]));
    }
}

void CCofferFixDlg::OnOK()
{
    // A path given through SetDataPath wins. With neither a path nor an application, the amounts
    // are still taken over but nothing is written.
    if (m_dataPath.empty()) {
        if (const CGameApp* app = CGameApp::Get())
            m_dataPath = fw::GetUserDataPath(app->GetUserId());
    }
    for (std::size_t i = 0; i < m_edits.size(); ++i) {
        const std::string text = m_edits[i]->text().left(kTypedChars).toStdString();
        // A text without a readable number counts as 0 here, while the file receives the text
        // itself.
        m_amounts[i] = fw::ParseTypedInt(text).value_or(0);
        // The text as typed, as the chat pane reads it back.
        if (!m_dataPath.empty())
            WritePrivateProfileString(fw::kFixDepositSection, fw::FixedAmountKey(i), text,
                                      m_dataPath);
    }
    EndDialog(IDOK);
}
