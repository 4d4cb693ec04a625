#pragma once

#include <string>

#include "framework/CofferDlgBase.h"

class CGameHtmlCtrl;

// The coffer: its balance, the hall's banner page, and the way to the save and take boxes; a
// transfer that succeeds ends it with OK (the opener queries the balance anew).
class CCofferDlg : public CCofferDlgBase
{
public:
    explicit CCofferDlg(QWidget* parent = nullptr);
    ~CCofferDlg() override;

    void SetBalance(int balance) { m_balance = balance; }
    CGameHtmlCtrl* Banner() const { return m_banner; }

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(int id, UINT code, LPARAM control) override;
    void OnTake();
    void OnSave();

private:
    int m_balance = 0;
    CGameHtmlCtrl* m_banner = nullptr; // a Qt child
};
