/*
 * Turns raw request bodies into structs and builds the byte bodies of notices and short replies.
 * Reading checks the length first and fills the caller's object only on success, so a refused body
 * leaves it as it was. Writing appends to a fresh vector through a ByteWriter, and gaps and tails
 * are zeroed up to fixed offsets, which makes the order of the writes the layout itself. The
 * player record written here is shared by the seated and table-changed notices.
 */
#include "standins/server/ServerRecords.h"

#include <algorithm>

namespace srv
{

bool WirePlayer::ReadProfile(std::span<const std::uint8_t> bytes, WirePlayer& out)
{
    if (bytes.size() < kSize)
        return false;
    plat::ByteReader in(bytes);
    WirePlayer p;
    in.ReadI32(p.userId);
    in.ReadI32(p.flags);
    // Passes over bytes 8 to 23, where Write puts the table and chair: a place claimed by the
    // client is not taken over.
    in.Skip(16);
    in.ReadI32(p.portraitId);
    in.Skip(8);
    in.ReadText(p.name);
    in.ReadText(p.nickname);
    if (!in.Ok())
        return false;
    out = p;
    return true;
}

void WirePlayer::Write(plat::ByteWriter& out) const
{
    const std::size_t start = out.Size();
    out.WriteI32(userId);
    out.WriteI32(flags);
    out.WriteI32(0);
    out.WriteI32(tableNo);
    out.WriteI32(chair);
    out.WriteI32(0);
    out.WriteI32(portraitId);
    out.WriteI32(netSpeed);
    out.WriteI32(0);
    out.WriteText(name);
    out.WriteText(nickname);
    for (const std::int32_t v : {silver, titleIndex, points, 0, won, lost, drawn})
        out.WriteI32(v);
    // Counted from start because the writer may already hold other data: in a table-changed notice
    // the first record begins at 68, the second at 204.
    out.WriteZeros(kSize - (out.Size() - start));
}

bool EnterRequest::Read(std::span<const std::uint8_t> body, EnterRequest& out)
{
    constexpr std::size_t kPartSize = 108;
    if (body.size() < kPartSize)
        return false;
    plat::ByteReader in(body);
    EnterRequest e;
    for (std::int32_t* v : {&e.userId, &e.flags, &e.gameNumber, &e.roomId, &e.tableNo, &e.chair})
        in.ReadI32(*v);
    in.Skip(32); // machine id
    in.ReadI32(e.lookOn);
    if (!in.Ok())
        return false;
    // A body of exactly 108 bytes leaves an empty rest, so hasProfile is false and the request
    // still succeeds; 244 bytes leave the full 136.
    e.hasProfile = WirePlayer::ReadProfile(body.subspan(kPartSize), e.profile);
    out = e;
    return true;
}

bool ReadInt(std::span<const std::uint8_t> body, std::size_t offset, std::int32_t& out)
{
    // The offset is compared first since the unsigned subtraction would wrap. With 10 bytes,
    // offset 6 passes and 7 fails.
    if (offset > body.size() || body.size() - offset < 4)
        return false;
    out = static_cast<std::int32_t>(plat::GetU32LE(body.data() + offset));
    return true;
}

namespace
{

// The array parameter is a plain pointer, so the caller must supply four values.
void WritePlace(plat::ByteWriter& out, const std::int32_t place[4])
{
    for (int i = 0; i < 4; ++i)
        out.WriteI32(place[i]);
}

} // namespace

std::vector<std::uint8_t> ChatNotice(const std::int32_t place[4],
                                     std::span<const std::uint8_t> body)
{
    constexpr std::size_t kTextAt = 48;
    constexpr std::size_t kSize = 128;
    std::vector<std::uint8_t> notice;
    plat::ByteWriter out(notice);
    WritePlace(out, place);
    // The sender's machine id stays with the server; the text goes where the request had it.
    out.WriteZeros(kTextAt - notice.size());
    // A 60-byte request gives 12 bytes of text and 68 zeros; a 200-byte one is cut to 80 bytes of
    // text, the last of which becomes the terminator.
    if (body.size() > kTextAt)
        out.WriteBytes(body.subspan(kTextAt, std::min(body.size(), kSize) - kTextAt));
    out.WriteZeros(kSize - notice.size());
    notice[kSize - 1] = 0;
    return notice;
}

std::vector<std::uint8_t> CallNotice(const std::int32_t place[4], std::int32_t calledUser,
                                     std::int32_t calledChair)
{
    std::vector<std::uint8_t> notice;
    plat::ByteWriter out(notice);
    WritePlace(out, place);
    out.WriteI32(calledUser);
    out.WriteI32(calledChair);
    out.WriteZeros(40 - notice.size());
    return notice;
}

std::vector<std::uint8_t> PlayerLeftNotice(std::int32_t userId, std::int32_t chair,
                                           std::int32_t tableNo)
{
    // Bytes 8 to 27 stay zero between the chair and the table number.
    std::vector<std::uint8_t> notice(32, 0);
    plat::PutU32LE(notice.data(), static_cast<std::uint32_t>(userId));
    plat::PutU32LE(notice.data() + 4, static_cast<std::uint32_t>(chair));
    plat::PutU32LE(notice.data() + 28, static_cast<std::uint32_t>(tableNo));
    return notice;
}

std::vector<std::uint8_t> LookerOnLeftNotice(std::int32_t userId)
{
    return Ints({userId}, 16);
}

std::vector<std::uint8_t> SeatedNotice(const WirePlayer& player)
{
    std::vector<std::uint8_t> notice;
    plat::ByteWriter out(notice);
    player.Write(out);
    return notice;
}

std::vector<std::uint8_t> ScoresNotice(std::span<const ScoreEntry> entries)
{
    std::vector<std::uint8_t> notice;
    plat::ByteWriter out(notice);
    out.WriteI32(static_cast<std::int32_t>(entries.size()));
    out.WriteZeros(16);
    for (const ScoreEntry& e : entries) {
        out.WriteI32(e.userId);
        out.WriteI32(0);
        out.WriteI32(e.points);
        out.WriteI32(e.silver);
        out.WriteI32(e.titleIndex);
        out.WriteText(e.title, 32);
    }
    return notice;
}

std::vector<std::uint8_t> CofferTransferNotice(const CofferTransfer& t)
{
    // No size is passed, so the body is just the six ints, 24 bytes.
    return Ints({t.userId, t.chair, t.kind, t.amount, t.carried, t.base});
}

std::vector<std::uint8_t> TableChangedNotice(std::int32_t tableNo, std::int32_t ownChair,
                                             std::span<const WirePlayer> seated)
{
    std::vector<std::uint8_t> notice;
    plat::ByteWriter out(notice);
    out.WriteZeros(8);
    out.WriteI32(tableNo);
    out.WriteI32(ownChair);
    out.WriteI32(static_cast<std::int32_t>(seated.size()));
    // The player records start at 68 whatever their number; with nobody seated the body ends
    // there.
    out.WriteZeros(68 - notice.size());
    for (const WirePlayer& p : seated)
        p.Write(out);
    return notice;
}

std::vector<std::uint8_t> Ints(std::initializer_list<std::int32_t> values, std::size_t size)
{
    std::vector<std::uint8_t> bytes;
    plat::ByteWriter out(bytes);
    for (const std::int32_t v : values)
        out.WriteI32(v);
    // The size is a minimum, not a limit: one value with size 16 gains 12 zero bytes, while longer
    // lists are kept whole.
    if (bytes.size() < size)
        out.WriteZeros(size - bytes.size());
    return bytes;
}

} // namespace srv
