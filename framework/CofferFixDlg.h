#pragma once

#include <array>
#include <string>

#include "framework/CofferDlgBase.h"

class QLineEdit;

// The six fixed amounts of the chat pane's coffer menu, edited and written to the user's data
// file (FIXDEPOSIT, Fix0 to Fix5) on OK.
class CCofferFixDlg : public CCofferDlgBase
{
public:
    static constexpr int kAmounts = 6;

    explicit CCofferFixDlg(QWidget* parent = nullptr);

    void SetAmounts(const std::array<int, kAmounts>& amounts) { m_amounts = amounts; }
    const std::array<int, kAmounts>& Amounts() const { return m_amounts; }
    // The user's data file; the application's when not set.
    void SetDataPath(std::string path) { m_dataPath = std::move(path); }
    void ShowAmounts();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    std::array<int, kAmounts> m_amounts{};
    std::array<QLineEdit*, kAmounts> m_edits{};
    std::string m_dataPath;
};
