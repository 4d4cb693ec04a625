#pragma once

#include <string>

#include "platform/gui/Dialog.h"
#include "platform/gui/Font.h"

// Control ids of the coffer dialogs' forms.
inline constexpr int IDC_COFFER_FIX_FIRST = 197; // 197 to 202: the six fixed amounts
inline constexpr int IDC_COFFER_BALANCE = 203;
inline constexpr int IDC_COFFER_SEPARATOR = 204;
inline constexpr int IDC_COFFER_HELP = 205;
inline constexpr int IDC_COFFER_PICTURE = 206;
inline constexpr int IDC_COFFER_ANSWER = 207;
inline constexpr int IDC_COFFER_NAME = 208;
inline constexpr int IDC_COFFER_SAVE_AMOUNT = 209;
inline constexpr int IDC_COFFER_TAKE_AMOUNT = 210;
inline constexpr int IDC_COFFER_CHALLENGE = 211;
inline constexpr int IDC_COFFER_BANNER = 180;
inline constexpr int IDC_COFFER_TAKE = 220;
inline constexpr int IDC_COFFER_SAVE = 221;

// What the five coffer dialogs share: the skin's background, the bold "system" font of the
// dialog's height, the name that captions their boxes, and the separator line (control 204) drawn
// in the skin's colour 2 along its top.
class CCofferDlgBase : public plat::Dialog
{
public:
    CCofferDlgBase(int fontHeight, QWidget* parent = nullptr);

    void SetName(std::string name) { m_name = std::move(name); }
    const std::string& Name() const { return m_name; }
    // OnInitDialog, then the modal run.
    INT_PTR Run(plat::Wnd* owner);

protected:
    // Builds the form; FALSE ends the run with IDCANCEL.
    virtual BOOL OnInitDialog() = 0;
    int Box(const std::string& text, UINT type);
    const plat::Font& BoldFont() const { return m_font; }
    // The separator at x 10, client width - 20 wide, 2 high, at client height x num / den.
    void PlaceSeparator(int num, int den);
    // OK and Cancel in the bottom right corner.
    void AddOkCancel();
    void OnDraw(plat::Dc& dc, const RECT& dirty) override;

private:
    plat::Font m_font;
    std::string m_name;
};
