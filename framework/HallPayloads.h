#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/DeploymentSettings.h"

// The copy-data records between the client and the hall, byte for byte, and their cipher: AES-128
// ECB with the codec's zero padding under the hall key.
namespace fw
{

// COPYDATA_GAMEEXIT / COPYDATA_GAMEEXIT_DROPPED: 47 integers, plain.
struct GameExitReport {
    static constexpr std::size_t kSize = 188;

    std::uint32_t window = 0; // main frame; 0 when the client could not start
    std::int32_t userId = 0;
    std::int32_t tableNo = 0;
    std::int32_t chair = 0;
    std::int32_t serverMajor = 0; // required by the server when the client's major is older
    std::int32_t lookOn = 0;
    std::int32_t droppedWhilePlaying = 0;
    std::int32_t gameNumber = 0;
    std::int32_t serverMinor = 0; // required when the majors are equal and the minor is older

    // Kind 5 exactly when the connection dropped while a round ran.
    std::uint32_t Kind() const;
    std::vector<std::uint8_t> Bytes() const;
};

// COPYDATA_OPENURL: a 532-byte record and 12 zero bytes, enciphered as 544 bytes.
struct HallUrlRequest {
    static constexpr std::size_t kSize = 544;
    static constexpr std::size_t kMaxText = 255;

    std::uint32_t window = 0;
    std::int32_t userId = 0;
    std::int32_t gameNumber = 0;
    std::int32_t roomId = 0;
    std::int32_t value = 0;
    std::string text; // the page to open; cut to 255 bytes

    std::vector<std::uint8_t> Bytes() const;
};

// COPYDATA_PLAYERQUIT after deciphering: a seated player left the table in the hall.
struct HallPlayerQuit {
    static constexpr std::size_t kSize = 16;

    std::uint32_t hallWindow = 0;
    std::int32_t userId = 0;
    std::int32_t tableNo = 0;
    std::int32_t chair = 0;

    // False when short or when the chair is no seat (0-7): such a record indexes nothing.
    static bool Read(std::span<const std::uint8_t> bytes, HallPlayerQuit& out);
};

// COPYDATA_SIGNREPLY after deciphering: +0 user id, +8 signature, +268 token.
struct SignReply {
    static constexpr std::size_t kSize = 272;

    std::int32_t userId = 0;
    std::string signature; // at most 255 bytes
    std::uint32_t token = 0;

    static bool Read(std::span<const std::uint8_t> bytes, SignReply& out);
};

class RoomState;

// The exit report of the client whose state this is; `window` 0 when it could not start.
GameExitReport MakeExitReport(const RoomState& state, std::uint32_t window, int serverMajor,
                              int serverMinor, int droppedWhilePlaying);
// A link request of the client whose state this is.
HallUrlRequest MakeUrlRequest(const RoomState& state, std::uint32_t frameWindow, std::string text,
                              int value);

// The whole cipher text, 1 to 16 bytes longer than the record.
std::vector<std::uint8_t> EncipherHallRecord(const plat::Key128& key,
                                             std::span<const std::uint8_t> record);
// Deciphers a whole payload; nullopt when it is no cipher text (empty, not whole blocks) or when
// the plain text is shorter than `minSize`, so that a bad payload never reaches a handler.
std::optional<std::vector<std::uint8_t>> DecipherHallRecord(const plat::Key128& key,
                                                            std::span<const std::uint8_t> payload,
                                                            std::size_t minSize);
// The smallest plain text each incoming kind must hold; nullopt for a kind the client ignores.
std::optional<std::size_t> MinHallRecordSize(std::uint32_t kind);

} // namespace fw
