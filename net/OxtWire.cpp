/*
 * Converts between the game connection's byte layouts and their structs, and keeps no state
 * between calls. On receipt, CheckFrame cuts one frame off the front of the buffered stream, the
 * caller joins the chunks and decodes them, and ReadPlainMessage turns the result into an
 * OxtMessage. Sending runs the other way, from WritePlainMessage through the codec to BuildFrame.
 * FrameView and the parsed greeting point into the caller's buffer, so they must be used before
 * those bytes are removed or moved.
 */
#include "net/OxtWire.h"

#include <cstring>

#include "net/ByteBuffer.h"
#include "net/OxtCrc32.h"

bool OxtFrameHeader::Read(plat::ByteReader& in)
{
    // The order of the reads is the wire layout and must match Write. Single results are not
    // looked at, because Ok() at the end answers for the whole header.
    in.ReadU32(type);
    in.ReadU32(serial);
    in.ReadU32(crcFlag);
    in.ReadU32(crc);
    in.ReadU32(reserved0);
    in.ReadU32(reserved1);
    in.ReadI32(messageId);
    in.ReadI32(partNo);
    in.ReadU32(lastPart);
    in.ReadU32(reserved2);
    in.ReadU32(replyExpected);
    in.ReadU32(reserved3);
    in.ReadU32(reserved4);
    return in.Ok();
}

void OxtFrameHeader::Write(plat::ByteWriter& out) const
{
    out.WriteU32(type);
    out.WriteU32(serial);
    out.WriteU32(crcFlag);
    out.WriteU32(crc);
    out.WriteU32(reserved0);
    out.WriteU32(reserved1);
    out.WriteI32(messageId);
    out.WriteI32(partNo);
    out.WriteU32(lastPart);
    out.WriteU32(reserved2);
    out.WriteU32(replyExpected);
    out.WriteU32(reserved3);
    out.WriteU32(reserved4);
}

bool OxtLayerHeader::Read(plat::ByteReader& in)
{
    in.ReadU32(flags);
    in.ReadU32(inputLength);
    in.ReadU32(reserved0);
    in.ReadU32(reserved1);
    return in.Ok();
}

void OxtLayerHeader::Write(plat::ByteWriter& out) const
{
    out.WriteU32(flags);
    out.WriteU32(inputLength);
    out.WriteU32(reserved0);
    out.WriteU32(reserved1);
}

bool OxtMessageHead::Read(plat::ByteReader& in)
{
    for (std::uint32_t& word : words)
        in.ReadU32(word);
    return in.Ok();
}

void OxtMessageHead::Write(plat::ByteWriter& out) const
{
    for (std::uint32_t word : words)
        out.WriteU32(word);
}

bool OxtDeliveryInfo::Read(plat::ByteReader& in)
{
    in.ReadU32(socket);
    in.ReadU32(messageId);
    in.ReadU32(replyExpected);
    in.ReadU32(connectionId);
    in.ReadU32(heldBytes);
    in.ReadU32(spare);
    return in.Ok();
}

void OxtDeliveryInfo::Write(plat::ByteWriter& out) const
{
    out.WriteU32(socket);
    out.WriteU32(messageId);
    out.WriteU32(replyExpected);
    out.WriteU32(connectionId);
    out.WriteU32(heldBytes);
    out.WriteU32(spare);
}

void OxtFreeMessage(OxtMessage& message)
{
    // bodyLength keeps its old value, so afterwards a caller must test the body pointer and not
    // the length.
    message.body.reset();
}

// The two records must be different ones, because the destination's old body is dropped before the
// source's is read.
std::int32_t OxtCopyMessage(OxtMessage& destination, const OxtMessage& source)
{
    destination.head = source.head;
    destination.bodyLength = source.bodyLength;
    destination.body.reset();
    if (source.bodyLength > 0 && source.body) {
        const auto n = static_cast<std::size_t>(source.bodyLength);
        destination.body = std::make_unique_for_overwrite<std::uint8_t[]>(n);
        std::memcpy(destination.body.get(), source.body.get(), n);
    }
    return destination.bodyLength;
}

namespace net
{

namespace
{

// The CRC of a frame with its CRC flag and CRC word taken as 0; they lie side by side.
std::uint32_t FrameCrc(std::span<const std::uint8_t> frame)
{
    // The header begins after the 4-byte length word, so the flag is at 4 + 8 = 12. Bytes 12 to 19
    // are replaced by zeros and the sum goes on at byte 20. The shortest frame that passes the
    // length rule has 28 bytes, so both cuts stay inside it.
    constexpr std::size_t kAt = 4 + OxtFrameHeader::kCrcFlagAt;
    constexpr std::uint8_t kZeros[8] = {};
    std::uint32_t crc = 0xFFFFFFFF;
    COxtCrc32::Update(frame.first(kAt), crc);
    COxtCrc32::Update(kZeros, crc);
    COxtCrc32::Update(frame.subspan(kAt + sizeof kZeros), crc);
    return ~crc;
}

} // namespace

FrameStatus CheckFrameLength(std::int32_t length, std::size_t maxPart)
{
    if (length <= 0)
        return FrameStatus::Broken;
    // Tested before the range below, which starts at 57 and would refuse 24.
    if (length == kOxtShortFrameLength)
        return FrameStatus::Ok;
    if (maxPart > kOxtMaxPartSize)
        maxPart = kOxtMaxPartSize;
    // The cast is sound because zero and negative lengths have already left. With maxPart 4000 the
    // accepted range is 57 to 4056.
    const auto l = static_cast<std::size_t>(length);
    if (l < kOxtFrameOverhead + 1 || l > kOxtFrameOverhead + maxPart)
        return FrameStatus::Refused;
    return FrameStatus::Ok;
}

FrameStatus CheckFrame(std::span<const std::uint8_t> stream, std::size_t maxPart, FrameView& frame)
{
    // Cleared first, so size is 0 unless the result is Ok or Ignored.
    frame = FrameView{};
    if (stream.size() < 4)
        return FrameStatus::NeedMore;
    const auto length = static_cast<std::int32_t>(plat::GetU32LE(stream.data()));
    // Judged before waiting for the rest; otherwise an impossible length would keep the receiver
    // at NeedMore.
    if (const FrameStatus status = CheckFrameLength(length, maxPart); status != FrameStatus::Ok)
        return status;
    const std::size_t size = static_cast<std::size_t>(length) + 4;
    if (stream.size() < size)
        return FrameStatus::NeedMore;
    const auto bytes = stream.first(size);

    // The short frame has room for the CRC words but not for a whole header.
    const std::uint32_t crcFlag = plat::GetU32LE(bytes.data() + 4 + OxtFrameHeader::kCrcFlagAt);
    const std::uint32_t crc = plat::GetU32LE(bytes.data() + 4 + OxtFrameHeader::kCrcAt);
    if (crcFlag != 0 && FrameCrc(bytes) != crc)
        return FrameStatus::Refused;
    // This comes after the CRC test, so a short frame with a flagged but wrong CRC is refused and
    // not skipped.
    if (length == kOxtShortFrameLength) {
        frame.size = size;
        return FrameStatus::Ignored;
    }

    plat::ByteReader in(bytes.subspan(4));
    OxtFrameHeader header;
    std::uint32_t chunkLength = 0;
    header.Read(in);
    in.ReadU32(chunkLength);
    // The chunk must fill the frame exactly: with L = 60, 60 - 52 - 4 leaves 4 bytes, and the
    // length word must say 4.
    if (!in.Ok() || chunkLength != in.Remaining())
        return FrameStatus::Refused;
    if ((header.type != OXT_TYPE_MESSAGE && header.type != OXT_TYPE_REPLY) ||
        header.messageId <= 0 || header.partNo <= 0)
        return FrameStatus::Refused;
    frame.header = header;
    // A view into the stream, not a copy.
    frame.chunk = in.Rest();
    frame.size = size;
    return FrameStatus::Ok;
}

bool BuildFrame(const OxtFrameHeader& header, std::span<const std::uint8_t> chunk, bool withCrc,
                std::vector<std::uint8_t>& out)
{
    if (chunk.empty() || chunk.size() > kOxtMaxPartSize)
        return false;
    // out may already hold earlier frames, so the CRC has to start at this frame's own first byte.
    const std::size_t at = out.size();
    plat::ByteWriter w(out);
    OxtFrameHeader h = header;
    // Whatever the caller's header holds here is dropped: the CRC is taken over zeros, just as
    // FrameCrc does when checking.
    h.crcFlag = 0;
    h.crc = 0;
    // A chunk of 100 bytes gives L = 156 and appends 160 bytes in total.
    w.WriteU32(static_cast<std::uint32_t>(kOxtFrameOverhead + chunk.size()));
    h.Write(w);
    w.WriteU32(static_cast<std::uint32_t>(chunk.size()));
    w.WriteBytes(chunk);
    if (withCrc) {
        // Taken after the last write, since growing the vector can move its storage.
        std::uint8_t* frame = out.data() + at;
        const std::uint32_t crc = COxtCrc32::Compute({frame, out.size() - at});
        // Both words are patched in after the CRC is computed; set earlier, they would change the
        // sum.
        plat::PutU32LE(frame + 4 + OxtFrameHeader::kCrcFlagAt, 1);
        plat::PutU32LE(frame + 4 + OxtFrameHeader::kCrcAt, crc);
    }
    return true;
}

std::vector<std::uint8_t> BuildHello(std::string_view text)
{
    std::vector<std::uint8_t> out;
    plat::ByteWriter w(out);
    // The length counts the NUL but not itself: the default text of 20 characters gives 21.
    w.WriteU32(static_cast<std::uint32_t>(text.size() + 1));
    w.WriteBytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    w.WriteU8(0);
    return out;
}

HelloStatus ParseHello(std::span<const std::uint8_t> stream, std::size_t maxLength,
                       std::span<const std::uint8_t>& greeting, std::size_t& size)
{
    greeting = {};
    size = 0;
    if (stream.size() < 4)
        return HelloStatus::NeedMore;
    const std::uint32_t length = plat::GetU32LE(stream.data());
    // An oversized length is refused at once, before its bytes are waited for.
    if (length == 0 || length > maxLength)
        return HelloStatus::Refused;
    // Subtracting is sound because at least 4 bytes are present, and it avoids a sum with a length
    // the peer chose.
    if (stream.size() - 4 < length)
        return HelloStatus::NeedMore;
    greeting = stream.subspan(4, length);
    size = 4 + static_cast<std::size_t>(length);
    return HelloStatus::Ok;
}

void WritePlainMessage(const OxtMessageHead& head, std::span<const std::uint8_t> body,
                       CByteBuffer& out)
{
    std::vector<std::uint8_t> front;
    plat::ByteWriter w(front);
    head.Write(w);
    w.WriteI32(static_cast<std::int32_t>(body.size()));
    // Room for the 28 bytes in front and the body is made once, so the two appends need not grow
    // the buffer separately.
    out.Reserve(out.GetSize() + front.size() + body.size());
    out.Append(front);
    out.Append(body);
}

bool ReadPlainMessage(std::span<const std::uint8_t> bytes, OxtMessage& out)
{
    // Emptied first, so a false return leaves no earlier message behind.
    out = OxtMessage{};
    plat::ByteReader in(bytes);
    OxtMessageHead head;
    std::int32_t length = 0;
    head.Read(in);
    in.ReadI32(length);
    // The negative test must precede the cast, which would turn -1 into a huge size. Bounding by
    // Remaining() also keeps the allocation below no larger than the input. Bytes after the body
    // are ignored.
    if (!in.Ok() || length < 0 || static_cast<std::size_t>(length) > in.Remaining())
        return false;
    out.head = head;
    out.bodyLength = length;
    if (length > 0) {
        out.body = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(length));
        in.ReadBytes({out.body.get(), static_cast<std::size_t>(length)});
    }
    return true;
}

} // namespace net
