/*
 * Builds the card game's requests and reads their replies. A sending method lays out a body, often
 * from PlacedBody or PlayRecord, and hands it to the framework's Request, directly or through
 * Send. Deal snapshots come in two ways, with the enter reply through StoreGameData and on demand
 * through FetchGameState, and CGameState tests both. SetGameState has to be called before
 * FetchGameState can succeed and before SendPlayCards can use the deal's trump and level.
 */
#include "client/GameSender.h"

#include <algorithm>
#include <cstring>

#include "client/GameState.h"
#include "framework/GameHost.h"
#include "framework/GameRequests.h"
#include "framework/RoomState.h"
#include "net/OxtLog.h"
#include "platform/core/Text.h"
#include "rules/CardRules.h"
#include "rules/GameMessages.h"

namespace msg = rules::msg;

namespace
{

constexpr int kOk = 10;
constexpr int kPlayTimeoutSeconds = 10;

} // namespace

int CGameSender::RequestTimeout(int type) const
{
    return type == msg::PlayCards::kId ? kPlayTimeoutSeconds
                                       : CGameConnection::RequestTimeout(type);
}

void CGameSender::StoreGameData(std::span<const std::uint8_t> data)
{
    // A longer reply gives the deal its first 756 bytes; a shorter one is no whole deal.
    const std::span<const std::uint8_t> record =
        data.first(std::min(data.size(), CGameState::kSize));
    // Empty data skips the test and is passed on as it is. Otherwise 300 bytes fail on size, while
    // 800 bytes are judged and stored by their first 756.
    if (!data.empty() && !CGameState::IsValidSnapshot(record)) {
        OxtLogWrite("enter data dropped: %zu bytes, not a valid deal snapshot", data.size());
        return;
    }
    CGameConnection::StoreGameData(record);
}

BOOL CGameSender::CallPlayer(int userId)
{
    const fw::GameHost* app = GetApp();
    if (!app || !app->GetRoomState().FindPlayer(userId))
        return FALSE;
    return CGameConnection::CallPlayer(userId);
}

BOOL CGameSender::SendReady(std::string& errorText)
{
    return SendReady(errorText, PlacedBody(msg::Ready::kSize));
}

std::vector<std::uint8_t> CGameSender::PlacedBody(std::size_t size) const
{
    // The body is at least as large as the place header, so the four writes below fit even when a
    // smaller size is asked for. Without an application the place stays zero.
    std::vector<std::uint8_t> body(std::max(size, msg::Place::kSize), 0);
    if (const fw::GameHost* app = GetApp()) {
        const fw::RoomState& room = app->GetRoomState();
        msg::PutI32(body, msg::Place::kUser, room.GetUserId());
        msg::PutI32(body, msg::Place::kRoom, room.GetRoomId());
        msg::PutI32(body, msg::Place::kTable, room.GetTableNo());
        msg::PutI32(body, msg::Place::kChair, room.GetMyChair());
    }
    return body;
}

BOOL CGameSender::Send(int type, std::span<const std::uint8_t> body)
{
    // The error text and the reply are dropped, so TRUE tells nothing about the reply's code.
    // Here, as in SendReady, the last argument is 0; the methods that read the reply pass 1.
    std::string ignored;
    GameReply reply;
    return Request(ignored, type, body, reply, 0);
}

BOOL CGameSender::SendReady(std::string& errorText, std::span<const std::uint8_t> body)
{
    // A zeroed copy of fixed size keeps the message length constant: a 20-byte body gets 12 zero
    // bytes behind it, a 40-byte one loses its last 8.
    std::vector<std::uint8_t> sized(msg::Ready::kSize, 0);
    std::copy_n(body.begin(), std::min(body.size(), sized.size()), sized.begin());
    GameReply reply;
    return Request(errorText, msg::Ready::kId, sized, reply, 0);
}

BOOL CGameSender::SendExpose(std::span<const std::uint8_t> body)
{
    std::vector<std::uint8_t> sized(msg::Expose::kSize, 0);
    std::copy_n(body.begin(), std::min(body.size(), sized.size()), sized.begin());
    return Send(msg::Expose::kId, sized);
}

BOOL CGameSender::SendDealDone(std::span<const std::uint8_t> body)
{
    std::vector<std::uint8_t> sized(msg::DealDone::kSize, 0);
    std::copy_n(body.begin(), std::min(body.size(), sized.size()), sized.begin());
    return Send(msg::DealDone::kId, sized);
}

BOOL CGameSender::SendAutoPlayTimeout()
{
    return Send(msg::AutoPlayTimeout::kId, PlacedBody(msg::AutoPlayTimeout::kSize));
}

bool CGameSender::SendCallTrump(int card, int shown)
{
    // Suit and rank are derived from the card here, so the three fields cannot disagree.
    auto body = PlacedBody(msg::CallTrump::kSize);
    msg::PutI32(body, msg::CallTrump::kCard, card);
    msg::PutI32(body, msg::CallTrump::kSuit, rules::CardSuit(card));
    msg::PutI32(body, msg::CallTrump::kRank, rules::CardRank(card));
    msg::PutI32(body, msg::CallTrump::kShown, shown);
    std::string ignored;
    GameReply reply;
    return Request(ignored, msg::CallTrump::kId, body, reply, 1) && reply.code == kOk;
}

bool CGameSender::SendBuryCards(std::string& errorText, std::span<const std::int32_t, 8> cards)
{
    auto body = PlacedBody(msg::BuryCards::kSize);
    for (std::size_t i = 0; i < cards.size(); ++i)
        msg::PutI32(body, msg::BuryCards::kCards + 4 * i, cards[i]);
    GameReply reply;
    return Request(errorText, msg::BuryCards::kId, body, reply, 1) && reply.code == kOk;
}

rules::PlayRequestRecord CGameSender::PlayRecord(int userId, int chair) const
{
    // The record names two parties: userId and chair are those the play is for, the sender fields
    // are this client. They can differ when SendTimeoutReport names another chair.
    rules::PlayRequestRecord r;
    r.userId = userId;
    r.chair = chair;
    if (const fw::GameHost* app = GetApp()) {
        const fw::RoomState& room = app->GetRoomState();
        r.roomId = room.GetRoomId();
        r.tableNo = room.GetTableNo();
        r.senderTable = room.GetTableNo();
        r.senderChair = room.GetMyChair();
        r.senderUser = room.GetUserId();
        const std::string id = app->GetMachineId();
        std::memcpy(r.machineId, id.data(), std::min(id.size(), sizeof r.machineId));
    }
    return r;
}

bool CGameSender::SendTimeoutReport(int chair)
{
    const fw::GameHost* app = GetApp();
    const int user = app ? app->GetRoomState().GetChairUserId(chair) : 0;
    const rules::PlayRequestRecord r = PlayRecord(user, chair);
    // The report goes out under the same id as a real play, but with no cards added, and its reply
    // is ignored.
    return Send(msg::PlayCards::kId, r.Write()) != FALSE;
}

bool CGameSender::SendPlayCards(std::span<const std::int32_t, 13> cards,
                                std::span<std::int32_t, 13> replaced, int& nextChair, int& leading)
{
    const fw::GameHost* app = GetApp();
    rules::PlayRequestRecord r =
        app ? PlayRecord(app->GetRoomState().GetUserId(), app->GetRoomState().GetMyChair())
            : PlayRecord(0, 0);
    {
        // The type is worked out on all 13 slots, empty ones (-1) included, before the cards are
        // packed. Without a deal state trump and level count as 0.
        CCardRules rules;
        const int trump = m_state ? m_state->GetTrumpSuit() : 0;
        const int level = m_state ? m_state->GetLevelRank() : 0;
        r.playType = rules.PlayType(cards.data(), static_cast<int>(cards.size()), trump, level);
    }
    // Packs the played cards to the front: 5 in slot 0 and 18 in slot 2, with the rest empty,
    // raise cardCount by 2.
    for (const std::int32_t card : cards)
        if (card != -1)
            r.cards[r.cardCount++] = card;
    std::string ignored;
    GameReply reply;
    if (!Request(ignored, msg::PlayCards::kId, r.Write(), reply, 1) || reply.data.empty())
        return false;
    if (reply.code == kOk) {
        std::int32_t next = 0;
        std::int32_t lead = 0;
        // Both values are read into locals first, so a reply too short for either leaves nextChair
        // and leading untouched.
        if (!msg::GetI32(reply.data, msg::PlayCards::kReplyNextChair, next) ||
            !msg::GetI32(reply.data, msg::PlayCards::kReplyLeading, lead))
            return false;
        nextChair = next;
        leading = lead;
        return true;
    }
    if (reply.code == msg::kPlayReplaced) {
        // As many cards as the count names, the list holds and the reply carries.
        std::int32_t count = 0;
        if (!msg::GetI32(reply.data, msg::PlayReplaced::kCount, count) || count < 0)
            return false;
        const std::size_t carried =
            std::min(reply.data.size(), msg::PlayReplaced::kMaxSize) - msg::PlayReplaced::kCards;
        // The smallest of three limits wins: a count of 5 with 14 bytes of cards carried gives n =
        // 3, as 14 / 4 drops the incomplete card.
        const std::size_t n =
            std::min({static_cast<std::size_t>(count), replaced.size(), carried / 4});
        for (std::size_t i = 0; i < n; ++i)
            msg::GetI32(reply.data, msg::PlayReplaced::kCards + 4 * i, replaced[i]);
    }
    return false;
}

BOOL CGameSender::SendAskSeeCards()
{
    return Send(msg::AskSeeCards::kId, PlacedBody(msg::AskSeeCards::kSize));
}

BOOL CGameSender::SendAllowSeeCards(int lookerOn, int allow)
{
    auto body = PlacedBody(msg::AllowSeeCards::kSize);
    msg::PutI32(body, msg::AllowSeeCards::kLookerOn, lookerOn);
    msg::PutI32(body, msg::AllowSeeCards::kAllow, allow);
    return Send(msg::AllowSeeCards::kId, body);
}

bool CGameSender::FetchGameState()
{
    std::string ignored;
    GameReply reply;
    // The request is sent even without a deal state; the reply is then discarded. Unlike
    // StoreGameData, TakeSnapshot wants exactly 756 bytes, so a longer reply is refused, not cut.
    if (!Request(ignored, msg::SnapshotRequest::kId, PlacedBody(msg::SnapshotRequest::kSize), reply,
                 1) ||
        reply.code != kOk || !m_state)
        return false;
    return m_state->TakeSnapshot(reply.data);
}

BOOL CGameSender::SendExitRequest(std::string_view reason)
{
    auto body = PlacedBody(msg::ExitRequest::kSize);
    // One byte less than the field is allowed, so the zeroed body leaves a closing 0 behind the
    // longest reason.
    const std::string_view cut = plat::CutGbk(reason, msg::ExitRequest::kReasonSize - 1);
    std::copy(cut.begin(), cut.end(), body.begin() + msg::ExitRequest::kReason);
    return Send(msg::ExitRequest::kId, body);
}

BOOL CGameSender::SendExitReply(int requester, int agree)
{
    auto body = PlacedBody(msg::ExitReply::kSize);
    msg::PutI32(body, msg::ExitReply::kRequester, requester);
    msg::PutI32(body, msg::ExitReply::kAgree, agree);
    return Send(msg::ExitReply::kId, body);
}
