#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "framework/GameNotify.h"

class CGameState;
namespace client
{
class ClientHost;
}

// The card game's handler of server notifications: the game's own ids, one handler each, and
// everything else to the framework's. Each game body is checked before its handler runs: long
// enough for its layout (rules/GameMessages.h), and chairs and counts in range where a view
// indexes with them; what fails is dropped with a log line.
class CServerNotify : public CGameNotify
{
public:
    CServerNotify() = default;

    void SetClient(client::ClientHost* host, CGameState* state)
    {
        m_client = host;
        m_state = state;
    }

    void OnNotify(int id, const std::uint8_t* body, std::size_t length) override;
    void OnScoresUpdate(std::span<const std::uint8_t> body) override;
    void OnTableGameOver(std::span<const std::uint8_t> body) override;

    // The shortest body of a game id; nullopt for an id that is not the game's.
    static std::optional<std::size_t> GameMinimumLength(int id);
    // The length, chair and count checks of a game id's body.
    static bool IsValidGameBody(int id, std::span<const std::uint8_t> body);

    // Also run by the table view with its own ready body once that was sent.
    void OnPlayerReady(std::span<const std::uint8_t> body);

private:
    using Body = std::span<const std::uint8_t>;
    void OnGameStart(Body body);
    void OnGameResult(Body body);
    void OnTrickTaken(Body body);
    void OnSeeCardsRequest(Body body);
    void OnSeeCardsPermission(Body body);
    void OnCardsPlayed(Body body);
    void OnShowPlayerCards(Body body);
    void OnWatchedHand(Body body);
    void OnTrumpCalled(Body body);
    void OnBankerDecided(Body body);
    void OnPlayStart(Body body);
    void OnExitRequest(Body body);
    void OnExitReply(Body body);
    void OnCardsExposed(Body body);
    // A chat line, skipped without a chat pane.
    void Chat(const std::string& markup);

    client::ClientHost* m_client = nullptr;
    CGameState* m_state = nullptr;
};
