/*
 * Runs the save and take dialogs, which share a form with an editable amount list and differ in
 * the transfer behind OK. OnInitDialog fills the list from the INI history kept under the derived
 * dialog's key. OnOK wraps the dialog in a DialogUi and calls the virtual Transfer, which hands
 * the connection and amount to the matching flow function. The CofferStep that comes back decides
 * whether the dialog stays, ends, or first remembers the amount.
 */
#include "framework/CofferTransferDlg.h"

#include <functional>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "framework/CofferPwdDlg.h"
#include "framework/GameApp.h"
#include "platform/core/Hold.h"

namespace
{

constexpr int kTypedChars = 29;

// The boxes' side of a transfer: the wait window's status, boxes captioned with the name, the
// challenge dialog and the pause after each request.
class DialogUi : public fw::CofferUi
{
public:
    // The box function is passed in because CCofferDlgBase::Box is protected and cannot be called
    // from here. The dialog is held by reference, so this object must not outlive it.
    DialogUi(CCofferDlgBase& dialog, std::function<int(const std::string&, UINT)> box)
        : m_dialog(dialog)
        , m_box(std::move(box))
    {
    }
    void ShowStatus(const std::string& text, bool show) override
    {
        if (CGameApp* app = CGameApp::Get())
            app->ShowStatusText(text, show ? TRUE : FALSE);
    }
    int Box(const std::string& text, UINT type) override { return m_box(text, type); }
    std::optional<int> AskAnswer(int challenge) override
    {
        CCofferPwdDlg pwd;
        pwd.SetName(m_dialog.Name());
        pwd.SetChallenge(challenge);
        // nullopt keeps a cancelled box apart from an answer of 0, which is a real value that is
        // sent on.
        if (pwd.Run(&m_dialog) != IDOK)
            return std::nullopt;
        return pwd.GetAnswer();
    }
    void Pause(DWORD ms) override { plat::PauseWithHold(ms); }

private:
    CCofferDlgBase& m_dialog;
    std::function<int(const std::string&, UINT)> m_box;
};

} // namespace

CCofferTransferDlg::CCofferTransferDlg(int comboId, const char* historyKey, QWidget* parent)
    : CCofferDlgBase(16, parent)
    , m_comboId(comboId)
    , m_historyKey(historyKey)
{
}

BOOL CCofferTransferDlg::OnInitDialog()
{
    setWindowTitle(QString::fromStdString(Name()));
    setFixedSize(300, 150);
    auto* name = new QLabel(QString::fromStdString(Name()), this);
    plat::SetControlIdOf(name, IDC_COFFER_NAME);
    name->setFont(BoldFont().QtFont());
    name->setGeometry(10, 10, 280, 24);
    m_combo = new QComboBox(this);
    plat::SetControlIdOf(m_combo, m_comboId);
    m_combo->setEditable(true);
    m_combo->lineEdit()->setMaxLength(kTypedChars);
    m_combo->setFont(BoldFont().QtFont());
    m_combo->setGeometry(10, 44, 280, 26);
    LoadAmountHistory();
    AddOkCancel();
    PlaceSeparator(2, 3);
    return TRUE;
}

void CCofferTransferDlg::LoadAmountHistory()
{
    // A path that is already set is kept. RememberAmount later stores to the same path.
    if (m_iniPath.empty()) {
        if (const CGameApp* app = CGameApp::Get())
            m_iniPath = app->GetGameIniPath();
    }
    m_history = fw::AmountHistory::Load(m_iniPath, m_historyKey);
    if (m_combo == nullptr)
        return;
    for (const int amount : m_history.Amounts())
        m_combo->addItem(QString::number(amount), amount);
    // Qt selects the first item added to an empty combo box. Without this reset the oldest
    // remembered amount would stand in the field, and OK would transfer it.
    m_combo->setCurrentIndex(-1);
}

int CCofferTransferDlg::TypedAmount() const
{
    // Reads the edit text, so a picked entry and a typed one are treated alike. Without a form it
    // gives 0, which the transfers refuse.
    return m_combo != nullptr ? fw::ParseCofferAmount(m_combo->currentText().toStdString()) : 0;
}

void CCofferTransferDlg::RememberAmount()
{
    const int amount = TypedAmount();
    // False for 0 and for an amount already in the list; the combo and the INI file then stay
    // untouched and a repeated amount keeps its old place.
    if (!m_history.Remember(amount))
        return;
    if (m_combo != nullptr) {
        // With 16 items the oldest, at index 0, leaves before the new one is appended at the end.
        if (m_combo->count() >= static_cast<int>(fw::AmountHistory::kMaxEntries))
            m_combo->removeItem(0);
        m_combo->addItem(QString::number(amount), amount);
    }
    m_history.Store(m_iniPath, m_historyKey);
}

CGameConnection* CCofferTransferDlg::Connection()
{
    CGameApp* app = CGameApp::Get();
    return app != nullptr ? app->GetConnection() : nullptr;
}

void CCofferTransferDlg::OnOK()
{
    // The lambda runs with this class's access, which lets DialogUi reach the protected Box.
    DialogUi ui(*this, [this](const std::string& text, UINT type) { return Box(text, type); });
    switch (Transfer(ui, TypedAmount())) {
    case fw::CofferStep::Refused:
        m_combo->setFocus();
        break;
    case fw::CofferStep::Stay:
        break;
    case fw::CofferStep::EndOk:
        // Comes after the transfer has succeeded, so refused or failed amounts do not enter the
        // history.
        RememberAmount();
        EndDialog(IDOK);
        break;
    case fw::CofferStep::EndCancel:
        EndDialog(IDCANCEL);
        break;
    }
}

CCofferSaveDlg::CCofferSaveDlg(QWidget* parent)
    : CCofferTransferDlg(IDC_COFFER_SAVE_AMOUNT, fw::kSaveHistoryKey, parent)
{
}

fw::CofferStep CCofferSaveDlg::Transfer(fw::CofferUi& ui, int amount)
{
    CGameConnection* connection = Connection();
    // Without a connection the dialog just stays open: no box appears and the amount is not
    // checked.
    return connection != nullptr ? fw::RunCofferSave(*connection, ui, Name(), amount)
                                 : fw::CofferStep::Stay;
}

CCofferTakeDlg::CCofferTakeDlg(QWidget* parent)
    : CCofferTransferDlg(IDC_COFFER_TAKE_AMOUNT, fw::kTakeHistoryKey, parent)
{
}

fw::CofferStep CCofferTakeDlg::Transfer(fw::CofferUi& ui, int amount)
{
    CGameConnection* connection = Connection();
    // Get() can be dereferenced here because Connection() returns a connection only when the
    // application object exists. The user id goes along for the protection query that precedes the
    // take.
    return connection != nullptr
               ? fw::RunCofferTake(*connection, ui, Name(), amount, CGameApp::Get()->GetUserId())
               : fw::CofferStep::Stay;
}
