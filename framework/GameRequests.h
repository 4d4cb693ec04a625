#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/ByteIo.h"

// The bodies of the framework's requests to the game server and the readers of their replies.
// Every body is zero-filled before its fields are set; integers are 32-bit little-endian and texts
// NUL-terminated GBK in fixed fields.
namespace fw
{

constexpr int GM_CHECK_VERSION = 201001;
constexpr int GM_NET_STATISTICS = 201020;
constexpr int GM_ENTER_GAME = 200110;
constexpr int GM_LEAVE = 201120;
constexpr int GM_ASK_LEAVE = 201125;
constexpr int GM_QUERY_RUNNING = 201130;
constexpr int GM_GET_GAME_SNAPSHOT = 201140;
constexpr int GM_READY = 201160;
constexpr int GM_START_CHECK = 201161;
constexpr int GM_REQUEST_201180 = 201180;
constexpr int GM_CALL_PLAYER = 201200;
constexpr int GM_CHAT = 201210;
constexpr int GM_CHAT_NOECHO = 201211;
constexpr int GM_CHANGE_TABLE = 201300;
constexpr int GM_START_CHECK_ALT = 201302;
constexpr int GM_COFFER_QUERY = 200040;
constexpr int GM_COFFER_TAKE = 200041;
constexpr int GM_COFFER_SAVE = 200042;
constexpr int GM_COFFER_PROTECT_QUERY = 200043;

constexpr std::size_t kMachineIdSize = 32;
constexpr std::size_t kChatTextMax = 61; // bytes before the NUL

// The own player's place, at the start of most bodies.
struct GameRequestHeader {
    static constexpr std::size_t kSize = 16;

    std::int32_t userId = 0;
    std::int32_t roomId = 0;
    std::int32_t tableNo = 0;
    std::int32_t chair = 0;

    void Write(plat::ByteWriter& out) const;
};

// The enter part of 200110 (108 bytes); the own PlayerWireRecord may follow it.
struct EnterInfo {
    static constexpr std::size_t kSize = 108;

    std::int32_t userId = 0;     // +0
    std::int32_t flags = 0;      // +4
    std::int32_t gameNumber = 0; // +8
    std::int32_t roomId = 0;     // +12
    std::int32_t tableNo = 0;    // +16
    std::int32_t chair = 0;      // +20
    std::string machineId;       // +24, 32 bytes
    std::int32_t lookOn = 0;     // +56
    std::int32_t enterParam = 0; // +72
    std::int32_t roomValue = 0;  // +88

    void Write(std::span<std::uint8_t, kSize> out) const;
};

// Body of 200041 and 200042 (112 bytes).
struct TransferRequest {
    static constexpr std::size_t kSize = 112;

    std::int32_t userId = 0;
    std::int32_t gameNumber = 0;
    std::int32_t roomId = 0;
    std::int32_t tableNo = 0;
    std::int32_t chair = 0;
    std::int32_t amount = 0;
    std::int32_t answer = 0;  // the protection answer, take only
    std::string machineId;    // +48
    std::int32_t carried = 0; // +80, silver of the own chair's seated record
};

// 32 bytes: the header and 16 zero bytes.
std::vector<std::uint8_t> BuildHeaderOnlyBody(const GameRequestHeader& own);
// 96 bytes: who leaves (userId, chair) as seen by the own player.
std::vector<std::uint8_t> BuildLeaveBody(const GameRequestHeader& own, int userId, int chair,
                                         std::string_view machineId);
// 40 bytes.
std::vector<std::uint8_t> BuildCallBody(const GameRequestHeader& own, int userId, int chair);
// 36 bytes.
std::vector<std::uint8_t> BuildValueBody(const GameRequestHeader& own, int value);
// 128 bytes; the text is cut to 61 bytes on a character boundary.
std::vector<std::uint8_t> BuildChatBody(const GameRequestHeader& own, std::string_view machineId,
                                        std::string_view gbkText);
// 16 bytes, no header: average and maximum round trip, each at most 60000 ms.
std::vector<std::uint8_t> BuildStatisticsBody(int userId, std::uint32_t total, std::uint32_t count,
                                              std::uint32_t maximum);
// 76 bytes.
std::vector<std::uint8_t> BuildCofferQueryBody(int userId, int gameNumber,
                                               std::string_view machineId);
std::vector<std::uint8_t> BuildTransferBody(const TransferRequest& request);

enum class VersionVerdict {
    Same,
    ClientTooOld,   // client major below the server's
    ClientOutdated, // equal majors, client minor below
    ServerUpdating, // the client is newer than the server
};

VersionVerdict CompareVersions(int clientMajor, int clientMinor, int serverMajor, int serverMinor);
// The user's text for a verdict other than Same, UTF-8.
const char* VersionText(VersionVerdict verdict);
// The server's major and minor from the 28-byte reply; false when it is shorter.
bool ReadVersionReply(std::span<const std::uint8_t> data, int& major, int& minor);

// Texts of the coffer replies, UTF-8; nullopt for a code the caller hands to CommonResultText,
// and for a reply too short for what its code needs. The caption is GBK.
std::optional<std::string> SaveReplyText(int code, std::span<const std::uint8_t> data,
                                         std::string_view gbkCaption);
std::optional<std::string> TakeReplyText(int code, std::span<const std::uint8_t> data,
                                         std::string_view gbkCaption);
// The refusal text of the may-I-leave question; nullopt when leaving is allowed (or the reply is
// too short to say how long to wait).
std::optional<std::string> AskLeaveText(int code, std::span<const std::uint8_t> data);

// The chat line of a refused table change.
inline constexpr char kChangeTooOftenLine[] =
    " <z=vk系统通知> <c=255>您的换桌操作过于频繁，请稍等片刻!\r\n";

} // namespace fw
