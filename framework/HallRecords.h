#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/ByteIo.h"

// The hall's room, table and player records and the game server's player record. Every byte of
// a record is a field, so unnamed ("carried") parts travel back unchanged; Read checks the length
// and leaves the output alone when the bytes are short.
namespace fw
{

// 444 bytes, the first record of the room data.
struct RoomRecord {
    static constexpr std::size_t kSize = 444;

    std::int32_t carried0[3];
    std::int32_t roomNumber;   // +12
    std::int32_t options;      // +16, see the kRoom* bits
    char name[64];             // +20
    char advertBase[64];       // +84
    char noticeBase[64];       // +148
    char placeName[68];        // +212
    std::int32_t noticePeriod; // +280, seconds
    std::int32_t carried284[2];
    std::int32_t options2; // +292, see the kRoom2* bits
    std::int32_t carried296[2];
    std::int32_t enterValue; // +304
    std::int32_t field15;    // +308, pre-filled from the command line
    std::int32_t carried312[2];
    std::int32_t titleListFlag; // +320, non-zero: the room data end with the title list
    std::int32_t carried324[30];

    static bool Read(plat::ByteReader& in, RoomRecord& out);
    void Write(plat::ByteWriter& out) const;
};

constexpr std::int32_t kRoomSilver = 0x4;
constexpr std::int32_t kRoomLeaveForbidden = 0x4000;
constexpr std::int32_t kRoom2Bit1 = 0x2;
constexpr std::int32_t kRoom2RandomSeat = 0x40;
constexpr std::int32_t kRoom2Bit7 = 0x80;
constexpr std::int32_t kRoom2Coffer = 0x1000000;

// 176 bytes, after the room record.
struct TableRecord {
    static constexpr std::size_t kSize = 176;

    std::int32_t tableNo; // +0
    std::int32_t carried4;
    std::int32_t seatedCount; // +8, seated player records that follow
    std::int32_t othersCount; // +12, other player records after those
    std::int32_t carried16[40];

    static bool Read(plat::ByteReader& in, TableRecord& out);
    void Write(plat::ByteWriter& out) const;
};

// 320 bytes, one user of the room as the hall describes him.
struct PlayerRecord {
    static constexpr std::size_t kSize = 320;

    std::int32_t userId; // +0, 0 = free slot
    std::int32_t flags;  // +4, bit 0 member
    std::int32_t carried8[3];
    char name[32];     // +20
    char nickname[16]; // +52
    std::int32_t carried68;
    std::int32_t portraitId; // +72
    std::int32_t carried76;
    std::int32_t silver;        // +80
    std::int32_t titleIndex;    // +84
    char titleText[16];         // +88
    std::int32_t points;        // +104
    std::int32_t minutesPlayed; // +108
    std::int32_t drops;         // +112
    std::int32_t netSpeed;      // +116
    std::int32_t won;           // +120
    std::int32_t lost;          // +124
    std::int32_t drawn;         // +128
    std::int32_t carried132;
    std::int32_t secondsPlayed; // +136
    std::int32_t tableNo;       // +140
    std::int32_t chair;         // +144, 0-7 when seated
    std::int32_t lookOn;        // +148
    std::int32_t carried152[2];
    std::int32_t isFriend;    // +160
    std::int32_t isUnwelcome; // +164
    std::int32_t isKnown;     // +168
    std::int32_t carried172[5];
    char watching[128]; // +192, shown in the player card

    static bool Read(plat::ByteReader& in, PlayerRecord& out);
    void Write(plat::ByteWriter& out) const;
};

constexpr std::int32_t kPlayerMember = 0x1;

// 136 bytes, a player as the game server sends and receives him.
struct PlayerWireRecord {
    static constexpr std::size_t kSize = 136;

    std::int32_t userId; // +0
    std::int32_t flags;  // +4
    std::int32_t carried8;
    std::int32_t tableNo; // +12
    std::int32_t chair;   // +16
    std::int32_t carried20;
    std::int32_t portraitId; // +24
    std::int32_t netSpeed;   // +28
    std::int32_t carried32;
    char name[32];           // +36
    char nickname[16];       // +68
    std::int32_t silver;     // +84
    std::int32_t titleIndex; // +88
    std::int32_t points;     // +92
    std::int32_t drops;      // +96
    std::int32_t won;        // +100
    std::int32_t lost;       // +104
    std::int32_t drawn;      // +108
    std::int32_t carried112;
    std::int32_t secondsPlayed; // +116, signed
    std::int32_t unused[4];

    static bool Read(plat::ByteReader& in, PlayerWireRecord& out);
    void Write(plat::ByteWriter& out) const;
};

// The server's record from the hall's one; the wire's unused tail is zero.
void PlayerRecordToWire(PlayerWireRecord& wire, const PlayerRecord& record);
// The reverse for the fields the wire carries; the record's other fields stay as they were.
void CopyWireFields(PlayerRecord& record, const PlayerWireRecord& wire);

} // namespace fw
