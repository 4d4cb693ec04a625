/*
 * Builds the message that carries a room, its table and its players as raw bytes, so that a reader
 * is tested against fixed offsets and not against its own writer. RoomDataBytes lays down the
 * fixed part, appends one block per player and, when there are titles, a closing title block; the
 * Put helpers fill buffers that already have their full size.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/ByteIo.h"

// Hall records built byte by byte at their documented offsets, independent of the readers.
namespace roombytes
{

// The four bytes must already exist, because nothing here grows the vector. A negative value is
// stored as its two's complement pattern.
inline void PutI32(std::vector<std::uint8_t>& b, std::size_t at, std::int32_t v)
{
    plat::PutU32LE(b.data() + at, static_cast<std::uint32_t>(v));
}

// Writes no terminator; the zero-filled buffer supplies it as long as the text is shorter than its
// field.
inline void PutText(std::vector<std::uint8_t>& b, std::size_t at, std::string_view text)
{
    std::memcpy(b.data() + at, text.data(), text.size());
}

struct Player {
    std::int32_t userId;
    std::int32_t chair;
    std::int32_t lookOn = 0;
    std::string_view name = "";
    std::string_view nickname = "";
};

inline std::vector<std::uint8_t> PlayerBytes(const Player& p)
{
    // Fields that are not set below, such as the table number at 140, read as 0.
    std::vector<std::uint8_t> b(320, 0);
    PutI32(b, 0, p.userId);
    PutText(b, 20, p.name);
    PutText(b, 52, p.nickname);
    PutI32(b, 144, p.chair);
    PutI32(b, 148, p.lookOn);
    return b;
}

struct Room {
    std::vector<Player> seated = {};
    std::vector<Player> others = {};
    std::string_view titles = "";                 // present when not empty
    std::optional<std::int32_t> seatedCount = {}; // default: the size of `seated`
    // Setting either count lets it disagree with the records that follow, which is how malformed
    // messages are made.
    std::optional<std::int32_t> othersCount = {};
};

inline std::vector<std::uint8_t> RoomDataBytes(const Room& r)
{
    // The room record takes 444 bytes and the table record 176, so the first player starts at 620.
    std::vector<std::uint8_t> b(444 + 176, 0);
    PutI32(b, 12, 7001);
    PutText(b, 20, "room");
    // This flag announces the title block, so both depend on the same condition.
    PutI32(b, 320, r.titles.empty() ? 0 : 1);
    PutI32(b, 444 + 0, 5);
    PutI32(b, 444 + 8, r.seatedCount.value_or(static_cast<std::int32_t>(r.seated.size())));
    PutI32(b, 444 + 12, r.othersCount.value_or(static_cast<std::int32_t>(r.others.size())));
    // Seated players must come first: nothing in a player's block says which list it belongs to,
    // so a reader splits them by the counts.
    for (const auto* list : {&r.seated, &r.others}) {
        for (const Player& p : *list) {
            const auto bytes = PlayerBytes(p);
            b.insert(b.end(), bytes.begin(), bytes.end());
        }
    }
    if (!r.titles.empty()) {
        // The block is 360 bytes whatever the text's length, so the titles must fit in that.
        std::vector<std::uint8_t> titles(360, 0);
        PutText(titles, 0, r.titles);
        b.insert(b.end(), titles.begin(), titles.end());
    }
    return b;
}

} // namespace roombytes
