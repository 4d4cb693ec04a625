#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/core/ByteIo.h"
#include "rules/DealRecords.h"

// The card game's own requests, replies and notifications: ids, sizes and field offsets, the one
// place both the client and the server take them from. Every field is a little-endian int32 at
// its offset unless noted; a body is zero-filled before its fields are set. Bodies the server
// sends start with the place {user id, room, table, chair} of the player they are about; the
// client's requests start with its own place. kSize is what is sent, and the shortest body a
// reader accepts.
namespace rules::msg
{

// The place at the head of every game body.
struct Place {
    static constexpr std::size_t kUser = 0;
    static constexpr std::size_t kRoom = 4;
    static constexpr std::size_t kTable = 8;
    static constexpr std::size_t kChair = 12;
    static constexpr std::size_t kSize = 16;
};

// The int at `offset` of a body; false when the body ends before it.
inline bool GetI32(std::span<const std::uint8_t> body, std::size_t offset, std::int32_t& out)
{
    if (body.size() < 4 || offset > body.size() - 4)
        return false;
    out = static_cast<std::int32_t>(plat::GetU32LE(body.data() + offset));
    return true;
}
// The int at `offset`, 0 when the body ends before it.
inline std::int32_t I32At(std::span<const std::uint8_t> body, std::size_t offset)
{
    std::int32_t v = 0;
    GetI32(body, offset, v);
    return v;
}
// Sets the int at `offset`; the body must hold it.
inline void PutI32(std::span<std::uint8_t> body, std::size_t offset, std::int32_t value)
{
    plat::PutU32LE(body.subspan(offset, 4).data(), static_cast<std::uint32_t>(value));
}

// Reply code of a play the server refuses, naming the cards to play instead.
constexpr int kPlayReplaced = 221100;

// ---- Requests (client -> server) ----

// 201160; the server passes it on as the ready notification.
struct Ready {
    static constexpr int kId = 201160;
    static constexpr std::size_t kSize = 32;
};
// 201140; the reply is a GameSnapshotRecord.
struct SnapshotRequest {
    static constexpr int kId = 201140;
    static constexpr std::size_t kSize = 32;
    static constexpr std::size_t kReplySize = GameSnapshotRecord::kSize;
};
// 221050 from a looker-on; the server passes it on with the looker-on's place.
struct AskSeeCards {
    static constexpr int kId = 221050;
    static constexpr std::size_t kSize = 32;
};
struct AllowSeeCards {
    static constexpr int kId = 221052;
    static constexpr std::size_t kLookerOn = 16;
    static constexpr std::size_t kAllow = 20;
    static constexpr std::size_t kSize = 40;
};
// 221080: a PlayRequestRecord; without cards it reports a stalled turn.
struct PlayCards {
    static constexpr int kId = 221080;
    static constexpr std::size_t kHeadSize = PlayRequestRecord::kHeadSize;
    // Reply data of code 10.
    static constexpr std::size_t kReplyNextChair = 0;
    static constexpr std::size_t kReplyLeading = 4;
    static constexpr std::size_t kReplySize = 8;
};
// Reply data of kPlayReplaced: the player's place, the count and the cards.
struct PlayReplaced {
    static constexpr std::size_t kCount = 16;
    static constexpr std::size_t kCards = 20;
    static constexpr int kMaxCards = 64;
    static constexpr std::size_t kMaxSize = kCards + 4 * kMaxCards; // 276
};
struct CallTrump {
    static constexpr int kId = 225000;
    static constexpr std::size_t kCard = 16;
    static constexpr std::size_t kSuit = 20;
    static constexpr std::size_t kRank = 24;
    static constexpr std::size_t kShown = 28;
    static constexpr std::size_t kSize = 48;
};
struct BuryCards {
    static constexpr int kId = 225005;
    static constexpr std::size_t kCards = 16;
    static constexpr int kCount = 8;
    static constexpr std::size_t kSize = 160;
};
struct ExitRequest {
    static constexpr int kId = 400006;
    static constexpr std::size_t kReason = 16;
    static constexpr std::size_t kReasonSize = 64; // GBK, NUL-terminated
    static constexpr std::size_t kSize = 80;
};
struct ExitReply {
    static constexpr int kId = 400007;
    static constexpr std::size_t kRequester = 16;
    static constexpr std::size_t kAgree = 20;
    static constexpr std::size_t kSize = 40;
};
// 401000 both ways: the client's exposure and the server's echo with the player's place.
struct Expose {
    static constexpr int kId = 401000;
    static constexpr std::size_t kCards = 16;
    static constexpr int kMaxCards = 4;
    static constexpr std::size_t kShown = 32;
    static constexpr std::size_t kCount = 36;
    static constexpr std::size_t kSize = 56;
};
struct AutoPlayTimeout {
    static constexpr int kId = 401001;
    static constexpr std::size_t kSize = 56;
};
struct DealDone {
    static constexpr int kId = 401002;
    static constexpr std::size_t kSize = 56;
};

// ---- Notifications (server -> client) ----

// 201160: the place of the player who is ready (the request's layout).
struct ReadyNotice {
    static constexpr int kId = Ready::kId;
    static constexpr std::size_t kSize = Ready::kSize;
};
struct GameStart {
    static constexpr int kId = 211040;
    static constexpr std::size_t kSize = GameStartRecord::kSize;
};
struct GameResult {
    static constexpr int kId = 211080;
    static constexpr std::size_t kSize = GameResultRecord::kSize;
};
struct TrickTaken {
    static constexpr int kId = 211090;
    static constexpr std::size_t kWinner = 0;
    static constexpr std::size_t kPoints = 4; // chairs 0 to 3
    static constexpr std::size_t kSize = 20;
};
// 221050 to the player: +0 the looker-on who asks.
struct SeeCardsAsked {
    static constexpr int kId = AskSeeCards::kId;
    static constexpr std::size_t kAsker = 0;
    static constexpr std::size_t kSize = AskSeeCards::kSize;
};
struct SeeCardsPermission {
    static constexpr int kId = 221160;
    static constexpr std::size_t kDecider = 0;
    static constexpr std::size_t kLookerOn = 16;
    static constexpr std::size_t kAllowed = 20;
    static constexpr std::size_t kSize = 40;
};
// 221170 (a play) and 221175 (a player's cards shown) share one layout.
struct CardsPlayed {
    static constexpr int kId = 221170;
    static constexpr int kShowCardsId = 221175;
    static constexpr std::size_t kUser = 0;
    static constexpr std::size_t kChair = 4;
    static constexpr std::size_t kNextChair = 8;
    static constexpr std::size_t kTrickComplete = 12;
    static constexpr std::size_t kPlayType = 16;
    static constexpr std::size_t kCardsLeft = 20;
    static constexpr std::size_t kOpensTrick = 60;
    static constexpr std::size_t kCount = 80;
    static constexpr std::size_t kCards = 84;
    static constexpr std::size_t kSize = kCards; // and 4 bytes a card
    static constexpr int kMaxCards = 13;
};
struct WatchedHand {
    static constexpr int kId = 221200;
    static constexpr std::size_t kChair = 4;
    static constexpr std::size_t kCount = 8;
    static constexpr std::size_t kCards = 12;
    static constexpr int kMaxCards = 13;
    static constexpr std::size_t kSize = 64;
};
struct TrumpCalled {
    static constexpr int kId = 225100;
    static constexpr std::size_t kCaller = 4;
    static constexpr std::size_t kWord = 8;
    static constexpr std::size_t kShown = 20;
    static constexpr std::size_t kSize = 24;
};
struct BankerDecided {
    static constexpr int kId = 225105;
    static constexpr std::size_t kMainChair = 0;
    static constexpr std::size_t kCaller = 4; // -1: the system
    static constexpr std::size_t kWord = 8;
    static constexpr std::size_t kSuit = 12;
    static constexpr std::size_t kShown = 20;
    static constexpr std::size_t kSize = 24;
};
struct PlayStart {
    static constexpr int kId = 225110;
    static constexpr std::size_t kSize = 0;
};
// 400006 to the others: the requester's place and his reason.
struct ExitRequestNotice {
    static constexpr int kId = ExitRequest::kId;
    static constexpr std::size_t kRequester = 0;
    static constexpr std::size_t kReason = ExitRequest::kReason;
    static constexpr std::size_t kReasonSize = ExitRequest::kReasonSize;
    static constexpr std::size_t kSize = ExitRequest::kSize;
};
// 400007 to the others: the answerer's place, the requester and the answer.
struct ExitReplyNotice {
    static constexpr int kId = ExitReply::kId;
    static constexpr std::size_t kAnswerer = 0;
    static constexpr std::size_t kRequester = ExitReply::kRequester;
    static constexpr std::size_t kAgreed = ExitReply::kAgree;
    static constexpr std::size_t kSize = ExitReply::kSize;
};

} // namespace rules::msg
