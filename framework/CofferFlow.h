#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/WinTypes.h"

class CGameConnection;

// The save and take transfers of the coffer boxes: the order of requests, status texts, pauses
// and boxes, with the windows behind CofferUi so that a test can drive it against a server.
namespace fw
{

class CofferUi
{
public:
    virtual ~CofferUi() = default;
    // The wait window's status text.
    virtual void ShowStatus(const std::string& text, bool show) = 0;
    // A box captioned with the dialog's name; IDOK or IDCANCEL.
    virtual int Box(const std::string& text, UINT type) = 0;
    // The answer typed for the challenge; nullopt when its box ended other than with OK.
    virtual std::optional<int> AskAnswer(int challenge) = 0;
    virtual void Pause(DWORD ms) = 0;
};

enum class CofferStep {
    Refused,   // no amount: the combo gets the focus, the box stays
    Stay,      // the box stays open
    EndOk,     // done: the amount is remembered, the box ends with OK
    EndCancel, // the take failed: the box ends with Cancel
};

CofferStep RunCofferSave(CGameConnection& connection, CofferUi& ui, std::string_view name,
                         int amount);
CofferStep RunCofferTake(CGameConnection& connection, CofferUi& ui, std::string_view name,
                         int amount, int userId);

} // namespace fw
