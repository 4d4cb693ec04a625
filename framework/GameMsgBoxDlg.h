#pragma once

#include <string>

#include "framework/GameMsgBox.h"
#include "framework/MsgBoxLogic.h"
#include "platform/gui/Dialog.h"

class QLabel;
class QPushButton;

// Control ids of the boxes' template.
inline constexpr int IDC_MSGBOX_TEXT = 1010;
inline constexpr int IDC_MSGBOX_COUNTDOWN = 1011;
inline constexpr int IDC_MSGBOX_ICON = 1012;
inline constexpr int kMsgBoxSound = 29014;

// What both boxes share: the state the setters fill, the set-up of their controls, the growth for
// the text, the count-down timer, and Enter or Space as OK. Styles 0, 16 and 48 disable Cancel,
// Escape and the title bar's close.
class CGameMsgBoxBase : public plat::Dialog
{
public:
    explicit CGameMsgBoxBase(QWidget* parent = nullptr);
    ~CGameMsgBoxBase() override;

    void SetText(std::string text) { m_text = std::move(text); }
    void SetButtonTexts(std::string ok, std::string cancel);
    void SetCountdown(int seconds) { m_countdown.SetSeconds(seconds); }
    int GetCountdown() const { return m_countdown.Seconds(); }
    void SetStyle(int style) { m_style = style; }
    void SetExtraHeight(int pixels) { m_extraHeight = pixels; }
    void SetExtraWidth(int pixels) { m_extraWidth = pixels; }
    void SetHideCancel(bool hide) { m_hideCancel = hide; }
    void SetFocusOk(bool focus) { m_focusOk = focus; }
    void SetTextColour(COLORREF colour) { m_textColour = colour; }
    void SetCaption(std::string caption) { m_caption = std::move(caption); }
    void ApplyArgs(const fw::MsgBoxArgs& args);

    // The layout the box took (after OnInitDialog).
    const fw::MsgBoxLayout& Layout() const { return m_layout; }
    bool IsCancelEnabled() const;

    bool PreTranslateMessage(const MSG& msg) override;

protected:
    static constexpr UINT_PTR kCountdownTimer = 1;
    // Room left beside a grown box on the screen, for its frame.
    static constexpr int kScreenMargin = 40;

    // Builds the controls in the style, grows, starts the count-down and plays the sound.
    virtual BOOL OnInitDialog();
    virtual void DisableClose();
    virtual void MeasureText();
    virtual void GrowHeight();
    virtual void GrowWidth();
    virtual void HideCancel();

    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;
    void StopCountdown();
    void CentreOver(const plat::Wnd* owner);

private:
    void BuildControls();
    void PlaceControls();

    std::string m_okText;
    std::string m_cancelText;
    std::string m_text;
    std::string m_caption;
    bool m_focusOk = false;
    bool m_hideCancel = false;
    int m_extraHeight = 0;
    int m_extraWidth = 0;
    fw::MsgBoxCountdown m_countdown{10};
    COLORREF m_textColour = 0;
    UINT_PTR m_timer = 0;
    int m_style = 0;
    bool m_closeDisabled = false;
    fw::MsgBoxLayout m_layout{};
    QLabel* m_textLabel = nullptr;
    QLabel* m_iconLabel = nullptr;
    QLabel* m_countLabel = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

// The modal box: DoModal returns IDOK or IDCANCEL.
class CGameMsgBoxModalDlg : public CGameMsgBoxBase
{
public:
    CGameMsgBoxModalDlg();
    // Builds the box and runs it with `owner` (may be null) disabled.
    INT_PTR Run(plat::Wnd* owner);

protected:
    void OnOK() override;
    void OnCancel() override;
};

// The modeless box: it owns itself, and however it ends it posts WM_CLOSE to the thread's main
// window once, which closes the client.
class CGameMsgBoxDlg : public CGameMsgBoxBase
{
public:
    // The parent's destruction destroys the box too.
    explicit CGameMsgBoxDlg(QWidget* parent = nullptr);
    ~CGameMsgBoxDlg() override;

    void SetUrl(std::string url, int signFlag);
    void SetUrlOpener(fw::UrlOpener opener) { m_opener = std::move(opener); }
    // Builds, centres over `owner` and shows the box; FALSE (box deleted) when it cannot be built.
    BOOL Create(plat::Wnd* owner);

protected:
    void OnOK() override;
    void OnCancel() override;
    void OnDestroy() override;

private:
    std::string m_url;
    int m_signFlag = 0;
    fw::UrlOpener m_opener;
    bool m_closePosted = false;
};
