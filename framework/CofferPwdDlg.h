#pragma once

#include <optional>

#include "framework/CofferDlgBase.h"
#include "framework/CofferLogic.h"
#include "platform/gui/Bitmap.h"

class CGuardedEdit;
class CLinkStatic;
class QLabel;

inline constexpr int IDB_COFFER_PICTURE = 230;

// The protection challenge: its eight digits drawn from the glyph table over placeholder 211
// (never put into a control, so no other window can read them), the answer typed into a guarded
// edit, and a link to the operator's page on how the answer is worked out.
class CCofferPwdDlg : public CCofferDlgBase
{
public:
    explicit CCofferPwdDlg(QWidget* parent = nullptr);

    void SetChallenge(int challenge) { m_challenge = challenge; }
    int GetAnswer() const { return m_answer; }
    CGuardedEdit* AnswerEdit() const { return m_edit; }
    void LoadDigitGlyphs();
    // The operator's help page: the web root, then "security/calculate.html".
    static std::string HelpPageUrl(std::string_view webRoot);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(int id, UINT code, LPARAM control) override;
    void OnDraw(plat::Dc& dc, const RECT& dirty) override;
    void OnHelpLink();

private:
    int m_challenge = 0;
    int m_answer = 0;
    std::array<plat::Bitmap, fw::kGlyphCount> m_glyphs;
    plat::Bitmap m_picture;
    CGuardedEdit* m_edit = nullptr;
    CLinkStatic* m_help = nullptr;
};
