#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "framework/GameConnection.h"
#include "rules/DealRecords.h"

class CGameState;

// The game's connection to the server: the framework connection with the card game's requests.
// Every body is zero-filled, starts with the own place {user, room, table, chair} and is laid out
// by rules/GameMessages.h, which the server reads too. All calls run on the UI thread.
class CGameSender : public CGameConnection
{
public:
    CGameSender() = default;

    // Where snapshots go; the play type is worked out on its rule values.
    void SetGameState(CGameState* state) { m_state = state; }

    int RequestTimeout(int type) const override;
    // Enter reply data: only a whole valid snapshot reaches the deal state.
    void StoreGameData(std::span<const std::uint8_t> data) override;
    // Only for a user the room still has a record of.
    BOOL CallPlayer(int userId) override;
    // The framework's ready: the header and 16 zero bytes.
    BOOL SendReady(std::string& errorText) override;

    // The caller's body, cut or zero-padded to 32 bytes.
    BOOL SendReady(std::string& errorText, std::span<const std::uint8_t> body);
    BOOL SendExpose(std::span<const std::uint8_t> body);
    BOOL SendDealDone(std::span<const std::uint8_t> body);
    BOOL SendAutoPlayTimeout();
    bool SendCallTrump(int card, int shown);
    bool SendBuryCards(std::string& errorText, std::span<const std::int32_t, 8> cards);
    bool SendTimeoutReport(int chair);
    // True on an accepted play (next chair and leading flag set). On a replacement the server's
    // cards go into `replaced` (at most 13, the rest left alone) and the result is false.
    bool SendPlayCards(std::span<const std::int32_t, 13> cards,
                       std::span<std::int32_t, 13> replaced, int& nextChair, int& leading);
    BOOL SendAskSeeCards();
    BOOL SendAllowSeeCards(int lookerOn, int allow);
    bool FetchGameState();
    // GBK; cut to 63 bytes on a character boundary.
    BOOL SendExitRequest(std::string_view reason);
    BOOL SendExitReply(int requester, int agree);

private:
    // A zeroed body of `size` bytes with the own place.
    std::vector<std::uint8_t> PlacedBody(std::size_t size) const;
    BOOL Send(int type, std::span<const std::uint8_t> body);
    // A play record for `chair` (user id and chair as given), then the own ids and machine id.
    rules::PlayRequestRecord PlayRecord(int userId, int chair) const;

    CGameState* m_state = nullptr;
};
