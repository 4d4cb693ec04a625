#pragma once

#include <cstdint>
#include <span>

#include "client/ClientViews.h"
#include "framework/GamePlayerView.h"

class CChatView;
class CGameSender;
namespace fw
{
class RoomState;
}

namespace client
{
// Whether the own player may let `userId` see his cards or stop him: only a looker-on of the own
// chair, only while the own user plays (not looks on) and still holds cards.
bool MayToggleSeeCards(const fw::RoomState& room, int userId, bool ownHandHasCards);
} // namespace client

// The game's player list (form 144): the framework's list with the game's colours, the looking-on
// permission item (32782) of the context menu, and the answers to look-on and exit requests.
class CPlayerView : public CGamePlayerView, public client::PlayerPaneSink
{
public:
    static constexpr int kSeeCardsCommand = 32782;
    static constexpr COLORREF kListColour = 0xFFFFF0;
    static constexpr int kExitPopupTemplate = 271;
    static constexpr COLORREF kExitPopupColour = 0x808000;

    explicit CPlayerView(QWidget* parent = nullptr);
    ~CPlayerView() override;

    void OnInitialUpdate() override;
    void OnPrepareContextMenu(int row, COwnerDrawMenu& menu) override;
    // lParam of WM_GAME_LOOKONREPLY: 1 allow, 0 forbid.
    void OnAllowSeeCards(int lookerOn, int allow);
    void OnExitReply(int requester, int agree);

    // client::PlayerPaneSink
    void UpdateSeatedScores(std::span<const std::uint8_t> body) override;
    void ShowLookOnRequestPopup(int userId) override;
    void ShowExitRequestPopup(int userId, const char* reason) override;

    bool HandleMessage(plat::WindowHandle self, UINT message, WPARAM wParam, LPARAM lParam,
                       LRESULT& result) override;

protected:
    bool OnCommand(int id, UINT code, LPARAM control) override;
    // The own (or watched) hand still holds cards: the table view's.
    virtual bool OwnHandHasCards() const;

private:
    CGameSender* Sender() const;
    CChatView* ChatPane() const;
};
