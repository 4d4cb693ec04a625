/*
 * Builds and parses the records exchanged with the hall, and enciphers or deciphers them. Outgoing
 * records are filled from the room state, written field by field and padded with zeros to a fixed
 * size. Incoming payloads are deciphered and checked against a minimum size for their kind before
 * they are taken apart. The parsers fill a local record and assign it to the caller's only on
 * success, so a failed read leaves that one unchanged.
 */
#include "framework/HallPayloads.h"

#include "framework/HallRecords.h"
#include "framework/RoomState.h"
#include "net/OxtCipher.h"
#include "platform/core/ByteIo.h"
#include "platform/core/HallChannel.h"
#include "platform/core/Text.h"

namespace fw
{
namespace
{

constexpr int kKeyBits = 128;

bool Transform(const plat::Key128& key, std::span<const std::uint8_t> in,
               std::vector<std::uint8_t>& out, std::uint32_t direction)
{
    return COxtCipher().Transform(key, kKeyBits, in, out, OXT_FLAG_AES | direction);
}

} // namespace

std::uint32_t GameExitReport::Kind() const
{
    return droppedWhilePlaying != 0 ? plat::COPYDATA_GAMEEXIT_DROPPED : plat::COPYDATA_GAMEEXIT;
}

std::vector<std::uint8_t> GameExitReport::Bytes() const
{
    std::vector<std::uint8_t> bytes;
    plat::ByteWriter out(bytes);
    out.WriteU32(window);
    // The order is the byte order of the record. With the window these are nine values, 36 bytes,
    // and 152 zeros follow to make 188.
    for (std::int32_t v : {userId, tableNo, chair, serverMajor, lookOn, droppedWhilePlaying,
                           gameNumber, serverMinor})
        out.WriteI32(v);
    out.WriteZeros(kSize - out.Size());
    return bytes;
}

std::vector<std::uint8_t> HallUrlRequest::Bytes() const
{
    std::vector<std::uint8_t> bytes;
    plat::ByteWriter out(bytes);
    out.WriteU32(window);
    for (std::int32_t v : {userId, gameNumber, roomId, value})
        out.WriteI32(v);
    // The cut to 255 bytes leaves room for a closing zero in the 256-byte field, which starts at
    // offset 20.
    out.WriteText(plat::CutGbk(text, kMaxText), kMaxText + 1);
    out.WriteZeros(kSize - out.Size());
    return bytes;
}

bool HallPlayerQuit::Read(std::span<const std::uint8_t> bytes, HallPlayerQuit& out)
{
    plat::ByteReader in(bytes);
    HallPlayerQuit q;
    in.ReadU32(q.hallWindow);
    in.ReadI32(q.userId);
    in.ReadI32(q.tableNo);
    in.ReadI32(q.chair);
    if (!in.Ok() || q.chair < 0 || q.chair > 7)
        return false;
    out = q;
    return true;
}

bool SignReply::Read(std::span<const std::uint8_t> bytes, SignReply& out)
{
    if (bytes.size() < kSize)
        return false;
    plat::ByteReader in(bytes);
    SignReply r;
    // Holds the whole 256-byte signature field: 4 + 4 + 256 + 4 puts the token at 268, and its 4
    // bytes end the record at 272.
    char text[HallUrlRequest::kMaxText + 1];
    in.ReadI32(r.userId);
    in.Skip(4);
    in.ReadText(text);
    in.Skip(4);
    in.ReadU32(r.token);
    if (!in.Ok())
        return false;
    r.signature = plat::FieldText(text, sizeof text);
    out = std::move(r);
    return true;
}

GameExitReport MakeExitReport(const RoomState& state, std::uint32_t window, int serverMajor,
                              int serverMinor, int droppedWhilePlaying)
{
    // Filled by position, so this must follow the member order. The members are nearly all
    // integers, and two swapped ones would still compile.
    return {window,      state.GetUserId(),     state.GetTableNo(),  state.GetMyChair(),
            serverMajor, state.GetLookOnFlag(), droppedWhilePlaying, state.GetGameNumber(),
            serverMinor};
}

HallUrlRequest MakeUrlRequest(const RoomState& state, std::uint32_t frameWindow, std::string text,
                              int value)
{
    return {frameWindow, state.GetUserId(), state.GetGameNumber(), state.GetRoomId(),
            value,       std::move(text)};
}

std::vector<std::uint8_t> EncipherHallRecord(const plat::Key128& key,
                                             std::span<const std::uint8_t> record)
{
    std::vector<std::uint8_t> out;
    Transform(key, record, out, OXT_ENCODE);
    return out;
}

std::optional<std::vector<std::uint8_t>> DecipherHallRecord(const plat::Key128& key,
                                                            std::span<const std::uint8_t> payload,
                                                            std::size_t minSize)
{
    std::vector<std::uint8_t> plain;
    // An empty payload is refused before the cipher runs. The size is tested on the plain text,
    // not on the payload.
    if (payload.empty() || !Transform(key, payload, plain, OXT_DECODE) || plain.size() < minSize)
        return std::nullopt;
    return plain;
}

std::optional<std::size_t> MinHallRecordSize(std::uint32_t kind)
{
    switch (kind) {
    case plat::COPYDATA_ROOMDATA:
        // Room data needs at least one room record and one table record.
        return RoomRecord::kSize + TableRecord::kSize;
    case plat::COPYDATA_LOOKONJOIN:
    case plat::COPYDATA_PLAYERINFO:
        return PlayerRecord::kSize;
    case plat::COPYDATA_PLAYERQUIT:
        return HallPlayerQuit::kSize;
    case plat::COPYDATA_HALLHOOK:
        // Zero accepts plain text of any length, while nullopt below makes the link ignore the
        // kind.
        return 0;
    case plat::COPYDATA_SIGNREPLY:
        return SignReply::kSize;
    default:
        return std::nullopt;
    }
}

} // namespace fw
