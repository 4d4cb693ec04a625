#pragma once

#include <string>
#include <string_view>

#include "platform/gui/Dialog.h"

class QLineEdit;
class QPushButton;

namespace client
{

// What the exit request dialog offers for the requests the own chair has used in the deal and
// the deal's no-escape flag; x positions in design pixels (96 dpi), every button at y 115.
struct ExitRequestChoices {
    std::string caption; // UTF-8, "请求退出(n)" with the requests left
    bool requestEnabled = true;
    bool forcedShown = true;
    int requestX = 22;
    int forcedX = 127;
    int cancelX = 227;
};
ExitRequestChoices ExitRequestChoicesFor(int requestsUsed, int noEscape);

} // namespace client

// Asked before leaving a running game: leave by force, or ask the others to let the player go.
// IDOK: leave by force; IDCANCEL: stay. Enter never leaves: it is no dialog key here.
class CExitRequestDlg : public plat::Dialog
{
public:
    static constexpr int kFormId = 273;
    static constexpr int kReasonId = 1084;
    static constexpr int kRequestId = 1085;
    static constexpr int kReasonBytes = 40;
    static constexpr int kRequestSound = 29013;
    static constexpr int kChatColour = 2906200;

    explicit CExitRequestDlg(QWidget* parent = nullptr);
    ~CExitRequestDlg() override;

    bool PreTranslateMessage(const MSG& msg) override;

protected:
    bool OnCommand(int id, UINT code, LPARAM control) override;
    // Leaves by force only while the deal allows it.
    void OnOK() override;
    // The request through the game's sender; the reason is GBK.
    virtual bool SendExitRequest(std::string_view reason);

private:
    void OnInitDialog();
    void OnRequestExit();
    void LimitReason();

    QLineEdit* m_reason;
    QPushButton* m_request;
    QPushButton* m_forced;
    QPushButton* m_cancel;
};
