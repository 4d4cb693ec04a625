#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "rules/GameMessages.h"

// The card game's own requests and notifications, as the stand-in server reads and writes them.
// Integers are 32-bit little-endian; every body is zero-filled before its fields are set. Bodies
// the server sends start with the place {user id, room, table, chair} of the player they are
// about, taken from the server's seats and never from a request.
namespace srv
{

namespace msg = rules::msg;

// Requests of the game (the client's sender).
constexpr int kGameAskSeeCards = msg::AskSeeCards::kId;
constexpr int kGameAllowSeeCards = msg::AllowSeeCards::kId;
constexpr int kGamePlayCards = msg::PlayCards::kId; // no cards: a time-out report
constexpr int kGameCallTrump = msg::CallTrump::kId;
constexpr int kGameBuryCards = msg::BuryCards::kId;
constexpr int kGameExitRequest = msg::ExitRequest::kId;
constexpr int kGameExitReply = msg::ExitReply::kId;
constexpr int kGameExpose = msg::Expose::kId;
constexpr int kGameAutoPlayTimeout = msg::AutoPlayTimeout::kId;
constexpr int kGameDealDone = msg::DealDone::kId;

// Notifications of the game.
constexpr int kNotifyReady = msg::ReadyNotice::kId;
constexpr int kNotifyGameStart = msg::GameStart::kId;
constexpr int kNotifyGameResult = msg::GameResult::kId;
constexpr int kNotifyTrickTaken = msg::TrickTaken::kId;
constexpr int kNotifySeeCardsPermission = msg::SeeCardsPermission::kId;
constexpr int kNotifyCardsPlayed = msg::CardsPlayed::kId;
constexpr int kNotifyShowCards = msg::CardsPlayed::kShowCardsId;
constexpr int kNotifyWatchedHand = msg::WatchedHand::kId;
constexpr int kNotifyPlayStart = msg::PlayStart::kId;
// 221050, 400006, 400007 and 401000 travel back under their request ids.

constexpr int kPlayReplaced = msg::kPlayReplaced;

constexpr std::size_t kPlaceSize = msg::Place::kSize;
constexpr std::size_t kExposeSize = msg::Expose::kSize;
constexpr std::size_t kReasonSize = msg::ExitRequest::kReasonSize;

using Place = std::array<std::int32_t, 4>; // user id, room, table, chair
using Body = std::vector<std::uint8_t>;

// The place and 16 zero bytes (ready, ask to see cards).
Body PlaceBody(const Place& place);

// 221170 and 221175 share one layout: +0 user id, +4 chair, +8 next chair, +12 1 when the play
// completed the trick, +16 play type, +20 cards left in the hand, +60 1 when the play opened the
// trick, +80 count n, +84 the n card ids.
struct PlayNotice {
    std::int32_t userId = 0;
    std::int32_t chair = -1;
    std::int32_t nextChair = -1;
    std::int32_t trickComplete = 0;
    std::int32_t playType = 0;
    std::int32_t cardsLeft = 0;
    std::int32_t opensTrick = 0;
    std::vector<std::int32_t> cards;
};
Body PlayNoticeBody(const PlayNotice& notice);

// 211090: +0 the chair that takes the trick, +4 the points of chairs 0 to 3.
Body TrickTakenBody(int winner, const std::array<std::int32_t, 4>& points);
// 221200: +4 chair, +8 count (at most 13), +12 the cards; 64 bytes.
Body WatchedHandBody(int chair, std::span<const std::int32_t> cards);
// 221160: the decider's place, +16 the looker-on, +20 allowed.
Body PermissionBody(const Place& decider, std::int32_t lookerOn, bool allowed);
// 400006: the requester's place, +16 the reason (cut to 63 bytes and a NUL).
Body ExitRequestBody(const Place& requester, std::span<const std::uint8_t> reason);
// 400007: the answerer's place, +16 the requester, +20 agreed.
Body ExitReplyBody(const Place& answerer, std::int32_t requester, bool agreed);
// 401000: the player's place, +16 up to four cards (0 beyond the count), +32 shown, +36 count.
Body ExposeBody(const Place& player, std::span<const std::int32_t> cards, bool shown);
// Reply data of 221100: the player's place, +16 count n, +20 the n cards.
Body ReplacementBody(const Place& player, std::span<const std::int32_t> cards);

// An exposure request as the client sends it; false when the count is not 1 to 4.
struct ExposeRequest {
    std::vector<std::int32_t> cards;
    bool shown = false;
};
bool ReadExposeRequest(std::span<const std::uint8_t> body, ExposeRequest& out);

// A little-endian int of a body; false when the body is too short.
bool BodyInt(std::span<const std::uint8_t> body, std::size_t offset, std::int32_t& out);

} // namespace srv
