#pragma once

#include <string>

#include "framework/CofferDlgBase.h"
#include "framework/CofferFlow.h"
#include "framework/CofferLogic.h"

class CGameConnection;
class QComboBox;

// The save and the take box: an editable combo of the remembered amounts, OK runs the transfer
// (fw::RunCofferSave / RunCofferTake), and a successful one remembers its amount in the game's INI
// file, each box under its own key.
class CCofferTransferDlg : public CCofferDlgBase
{
public:
    CCofferTransferDlg(int comboId, const char* historyKey, QWidget* parent = nullptr);

    void LoadAmountHistory();
    void RememberAmount();
    const fw::AmountHistory& History() const { return m_history; }
    QComboBox* AmountCombo() const { return m_combo; }
    // The game's INI file; the application's when not set (tests set their own).
    void SetIniPath(std::string path) { m_iniPath = std::move(path); }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    // The transfer of this box.
    virtual fw::CofferStep Transfer(fw::CofferUi& ui, int amount) = 0;
    // The application's connection; null without one.
    static CGameConnection* Connection();

private:
    int TypedAmount() const;

    int m_comboId;
    const char* m_historyKey;
    std::string m_iniPath;
    fw::AmountHistory m_history;
    QComboBox* m_combo = nullptr;
};

class CCofferSaveDlg : public CCofferTransferDlg
{
public:
    explicit CCofferSaveDlg(QWidget* parent = nullptr);

protected:
    fw::CofferStep Transfer(fw::CofferUi& ui, int amount) override;
};

class CCofferTakeDlg : public CCofferTransferDlg
{
public:
    explicit CCofferTakeDlg(QWidget* parent = nullptr);

protected:
    fw::CofferStep Transfer(fw::CofferUi& ui, int amount) override;
};
