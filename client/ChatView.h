#pragma once

#include <cstdint>
#include <span>

#include "framework/GameChatView.h"

class CMainApp;

// The game's chat pane (form 147): the framework's chat with the game's face icon and colour, and
// the game's own lines, each written into this pane as WM_CHAT_APPEND.
class CChatView : public CGameChatView
{
public:
    static constexpr int kFaceIcon = 152;
    static constexpr COLORREF kDisplayColour = 0xFFFFF0;
    // The see-cards record: +0 the deciding player, +16 the looker-on, +20 allowed.
    static constexpr std::size_t kSeeCardsRecordSize = 24;

    explicit CChatView(QWidget* parent = nullptr);
    ~CChatView() override;

    void OnInitialUpdate() override;

    // The deal number and base score of the deal state.
    void AddRoundHeader();
    // The body of a ready notice: +0 the user who started.
    void AddPlayerStarted(std::span<const std::uint8_t> body);
    // The trump caller's ("系统" when none) and the banker's names from the deal state.
    void AddCallResult();
    void AddSeeCardsLine(std::span<const std::uint8_t> record);

private:
    void Append(const std::string& markupUtf8);
    CMainApp* Game() const;
};
