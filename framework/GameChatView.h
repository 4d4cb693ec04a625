#pragma once

#include <memory>
#include <span>
#include <string>

#include "framework/ChatLines.h"
#include "framework/CofferAdjust.h"
#include "framework/CofferAmounts.h"
#include "framework/GameFormView.h"
#include "framework/NotifyTargets.h"

class CChatRichEdit;
class CFaceWnd;
class CGameConnection;
class CImageButton;
class QComboBox;
namespace plat
{
class Font;
}

// The framework's chat pane: the display (1005), a one-line input with its history (1), the face
// button (2) with its picker, and in coffer rooms the coffer button (3) with its fixed amounts.
// It sends lines and faces, writes the framework's lines for the notifications, shows notices and
// opens the links it trusts. WM_CHAT_APPEND and WM_CHAT_SETINPUT carry UTF-8 texts; the pane's
// own lines are GBK mark-up made by fw::chat.
class CGameChatView : public CGameFormView, public fw::ChatNotifySink, protected fw::CofferPrompts
{
public:
    static constexpr int kDisplayId = 1005;
    static constexpr int kInputId = 1;
    static constexpr int kFaceButtonId = 2;
    static constexpr int kCofferButtonId = 3;
    static constexpr int kTagCap = 300;
    static constexpr int kNoticeTagCap = 3000;
    static constexpr COLORREF kBackColour = 16777200;

    explicit CGameChatView(QWidget* parent = nullptr);
    ~CGameChatView() override;

    // The controls and their set-up; the frame calls it once the pane exists.
    virtual void OnInitialUpdate();

    virtual void SendTypedLineEcho();
    virtual void SendTypedLine();
    virtual void SendFace(int faceId);
    virtual void AppendNotice(const std::string& markupGbk);
    void OnLookerOnEnter(const fw::PlayerRecord& record) override;
    void OnLookerOnLeave(const fw::PlayerRecord& record) override;
    void OnPlayerChat(std::span<const std::uint8_t> body) override;
    void OnServerText(std::span<const std::uint8_t> body) override;
    void OnCofferTransfer(std::span<const std::uint8_t> body) override;
    void OnTableChanged(std::span<const std::uint8_t> body) override;
    void OnCallPlayer(std::span<const std::uint8_t> body) override;
    void OnPlayerEnterTable(const fw::PlayerRecord& record) override;
    void OnPlayerLeaveTable(const fw::PlayerRecord& record) override;
    void OnRandomSeated() override;
    void OnAmuletUsed(std::span<const std::uint8_t> body) override;
    virtual void SetMaxTagSize(int size);
    virtual void SetFaceButtonIcon(int iconId);
    virtual void SetCofferButtonIcon(int iconId);
    virtual void SetFaceFolder(const std::string& folder);
    virtual void LoadPhrases(const std::string& file);
    virtual void EnableLinks(BOOL flag);
    virtual void ShowFaceButton(BOOL flag);
    virtual void ShowCofferButton(BOOL flag);
    virtual void LoadFixedAmounts();
    virtual void OpenCoffer();
    virtual void EditFixedAmounts();
    virtual void AdjustSilverTo(int target);

    CChatRichEdit* Display() const { return m_display; }
    QComboBox* Input() const { return m_input; }
    CFaceWnd* FacePicker() const { return m_facePicker.get(); }
    const fw::FixedAmounts& FixedAmounts() const { return m_amounts; }
    const std::string& FaceFolder() const { return m_faceFolder; }

    bool HandleMessage(plat::WindowHandle self, UINT message, WPARAM wParam, LPARAM lParam,
                       LRESULT& result) override;

protected:
    virtual void CreateInputFont();
    virtual void CreateInputCombo();
    virtual void CreateFaceButton();
    virtual void CreateCofferButton();
    // The connection the pane sends through (the application's); null when there is none.
    virtual CGameConnection* Connection() const;
    // Opens a trusted link (the application's OpenUrl).
    virtual void OpenLink(const std::string& url, int signFlag);
    // The coffer dialogs: the coffer with its balance, and the six fixed amounts.
    virtual void ShowCofferDialog(int coffer, int carried);
    virtual void ShowFixedAmountsDialog();
    // The frame's notice download, started once the room is entered; the frame's game side
    // overrides it (fw::CNoticeDownloader::StartForRoom).
    virtual void StartNoticeDownload();
    // fw::CofferPrompts; AskAnswer asks in the protection dialog, false when it is cancelled.
    void ShowStatus(const std::string& text, bool show) override;
    void Pause(int ms) override;
    void Message(const std::string& text) override;
    bool AskAnswer(int challenge, int& answer) override;

    void AppendGbk(const std::string& markupGbk);
    void OnDraw(plat::Dc& dc, const RECT& dirty) override;
    void OnSize(int cx, int cy) override;
    bool OnCommand(int id, UINT code, LPARAM control) override;

private:
    void SendLine(bool echo);
    void ShowFacePicker();
    void ShowCofferMenu();
    void OpenClickedLink(const std::string& textGbk);
    void OnRoomEntered();
    std::string Caption() const;

    CChatRichEdit* m_display = nullptr; // Qt children of the pane
    QComboBox* m_input = nullptr;
    CImageButton* m_faceButton = nullptr;
    CImageButton* m_cofferButton = nullptr;
    std::unique_ptr<CFaceWnd> m_facePicker;
    std::unique_ptr<plat::Font> m_inputFont;
    fw::chat::SendGuard m_guard;
    BOOL m_showFaceButton = TRUE;
    BOOL m_showCofferButton = FALSE;
    fw::FixedAmounts m_amounts = fw::kDefaultAmounts;
    std::string m_faceFolder;
};

// A downloaded notice to the frame's chat view, when it has one.
void ShowNotice(fw::ChatNotifySink* chatView, const std::string& textGbk);
