#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/core/ByteIo.h"
#include "rules/GameMessages.h"

// The stand-in server's own view of the framework's request bodies and notification bodies. It is
// written apart from the client's builders on purpose: both are checked against the same byte
// layouts, so a slip on one side cannot hide behind the other.
namespace srv
{

// Requests.
constexpr int kCheckVersion = 201001;
constexpr int kNetStatistics = 201020;
constexpr int kEnterGame = 200110;
constexpr int kLeave = 201120;
constexpr int kAskLeave = 201125;
constexpr int kQueryRunning = 201130;
constexpr int kGameSnapshot = rules::msg::SnapshotRequest::kId;
constexpr int kReady = rules::msg::Ready::kId;
constexpr int kStartCheck = 201161;
constexpr int kRequest201180 = 201180;
constexpr int kCallPlayer = 201200;
constexpr int kChat = 201210;
constexpr int kChatNoEcho = 201211;
constexpr int kChangeTable = 201300;
constexpr int kStartCheckAlt = 201302;
constexpr int kCofferQuery = 200040;
constexpr int kCofferTake = 200041;
constexpr int kCofferSave = 200042;
constexpr int kCofferProtectQuery = 200043;

// Notifications.
constexpr int kNotifyPlayerLeft = 211010;
constexpr int kNotifyPlayerSeated = 211011;
constexpr int kNotifyLookerOnLeft = 211020;
constexpr int kNotifyScores = 211030;
constexpr int kNotifyCofferTransfer = 211420;
constexpr int kNotifyTableChanged = 211700;

// Reply codes.
constexpr int kOk = 10;
constexpr int kObjectMissing = 1000;
constexpr int kObjectExists = 1001;
constexpr int kRequestFailed = 1010;
constexpr int kWrongAnswer = 1011;
constexpr int kNoProtectPassword = 60000;
constexpr int kSilverShort = 60005;
constexpr int kAnswerLocked = 60029;
constexpr int kDailyLimit = 60086;
constexpr int kEnterOk = 200500;
constexpr int kAuthFailed = 210008;
constexpr int kLookOnNotReady = 210010;
constexpr int kLookOnFull = 210020;
constexpr int kGameRunning = 210030;
constexpr int kEnterFailed = 210060;
constexpr int kRandomSeatWait = 210085;
constexpr int kMustPlayOn = 210086;
constexpr int kSilverBelowMin = 210090;
constexpr int kSilverAboveMax = 210091;
constexpr int kChangeTooOften = 210092;
constexpr int kReadyNoTransfer = 211421;
constexpr int kPlayingNoTransfer = 211422;
constexpr int kBelowRoomMin = 211424;
constexpr int kAboveRoomMax = 211425;

// The player as the server sends him (136 bytes). Only what the server keeps is named; the rest
// goes out as zero.
struct WirePlayer {
    static constexpr std::size_t kSize = 136;

    std::int32_t userId = 0;
    std::int32_t flags = 0;
    std::int32_t tableNo = 0;
    std::int32_t chair = 0;
    std::int32_t portraitId = 0;
    std::int32_t netSpeed = 0;
    char name[32] = {};
    char nickname[16] = {};
    std::int32_t silver = 0;
    std::int32_t titleIndex = 0;
    std::int32_t points = 0;
    std::int32_t won = 0;
    std::int32_t lost = 0;
    std::int32_t drawn = 0;

    // Reads the fields the client may tell about himself (never his figures).
    static bool ReadProfile(std::span<const std::uint8_t> bytes, WirePlayer& out);
    void Write(plat::ByteWriter& out) const;
};

// What the server takes from an enter body (108 bytes, or 244 with the player's record).
struct EnterRequest {
    std::int32_t userId = 0;
    std::int32_t flags = 0;
    std::int32_t gameNumber = 0;
    std::int32_t roomId = 0;
    std::int32_t tableNo = 0;
    std::int32_t chair = 0;
    std::int32_t lookOn = 0;
    bool hasProfile = false;
    WirePlayer profile;

    static bool Read(std::span<const std::uint8_t> body, EnterRequest& out);
};

// The int at `offset`; false when the body ends before it.
bool ReadInt(std::span<const std::uint8_t> body, std::size_t offset, std::int32_t& out);

// Body of 201210 as it goes out: the sender's place, then the text at +48, always terminated.
// A chat line for the table, 128 bytes: the sender's place (user id, room, table, chair) as the
// server knows it, then the text of the request at +48, always terminated.
std::vector<std::uint8_t> ChatNotice(const std::int32_t place[4],
                                     std::span<const std::uint8_t> body);
std::vector<std::uint8_t> CallNotice(const std::int32_t place[4], std::int32_t calledUser,
                                     std::int32_t calledChair);
std::vector<std::uint8_t> PlayerLeftNotice(std::int32_t userId, std::int32_t chair,
                                           std::int32_t tableNo);
std::vector<std::uint8_t> LookerOnLeftNotice(std::int32_t userId);
std::vector<std::uint8_t> SeatedNotice(const WirePlayer& player);

struct ScoreEntry {
    std::int32_t userId = 0;
    std::int32_t points = 0;
    std::int32_t silver = 0;
    std::int32_t titleIndex = 0;
    std::string title; // GBK, at most 31 bytes
};
std::vector<std::uint8_t> ScoresNotice(std::span<const ScoreEntry> entries);

struct CofferTransfer {
    std::int32_t userId = 0;
    std::int32_t chair = 0;
    std::int32_t kind = 0; // 1 taken from the coffer, 2 saved into it
    std::int32_t amount = 0;
    std::int32_t carried = 0;
    std::int32_t base = 0;
};
std::vector<std::uint8_t> CofferTransferNotice(const CofferTransfer& transfer);

std::vector<std::uint8_t> TableChangedNotice(std::int32_t tableNo, std::int32_t ownChair,
                                             std::span<const WirePlayer> seated);

// Little-endian ints, for the short replies.
std::vector<std::uint8_t> Ints(std::initializer_list<std::int32_t> values, std::size_t size = 0);

} // namespace srv
