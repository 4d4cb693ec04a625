#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/core/ByteIo.h"

class CByteBuffer;

// The byte layouts shared with the game server; all integers are 32-bit little-endian. A message
// travels in four nested layers, outermost first:
//   1. the TCP stream: an optional greeting, then gapless frames [i32 L][header 52][u32 n][n bytes]
//      with L = 56 + n;
//   2. each frame carries one chunk (at most the connection's part size, 4000 for the game);
//   3. the joined chunks are the codec's output: a cipher layer around a compression layer, each
//      [OxtLayerHeader 16][u32 p][p bytes];
//   4. inside lies the plain message [OxtMessageHead 24][i32 b][b bytes of body].

constexpr std::uint32_t OXT_TYPE_MESSAGE = 1; // a request or a server message
constexpr std::uint32_t OXT_TYPE_REPLY = 2;   // a reply to a request

// Layer flags of the codec; a layer header carries one of them, or 0 when the layer is off.
constexpr std::uint32_t OXT_FLAG_AES = 0x100;
constexpr std::uint32_t OXT_FLAG_ZLIB = 0x400;
// Direction bits added to a layer flag for one call; also the codec's modes.
constexpr std::uint32_t OXT_ENCODE = 0x1;
constexpr std::uint32_t OXT_DECODE = 0x2;

// Message numbers the library itself uses to report a closed or broken connection; the protocol
// uses neither as a notification id.
constexpr std::uint32_t OXT_MSG_CLOSED = 1;
constexpr std::uint32_t OXT_MSG_ERROR = 2;

// WM_OXT_NOTIFY (platform/core/MessageIds.h) carries wParam = a new OxtDeliveryInfo and
// lParam = a new OxtMessage, both the receiver's.

// The split and join steps work through a piece buffer of this size.
constexpr std::size_t kOxtMaxPartSize = 4000;
constexpr std::size_t kOxtFrameOverhead = 56;     // L counts the header and the chunk length word
constexpr std::int32_t kOxtShortFrameLength = 24; // passes the length rule, carries no header

// The greeting of a connection in hello mode: the text and its NUL, 25 bytes on the wire.
constexpr std::string_view kOxtHelloText = "Hello! Diva Roreror.";

// Frame header, 13 words. The CRC covers the whole frame from the length word on, taken with the
// CRC flag and the CRC word both 0.
struct OxtFrameHeader {
    static constexpr std::size_t kSize = 52;
    static constexpr std::size_t kCrcFlagAt = 8; // offsets inside the header
    static constexpr std::size_t kCrcAt = 12;

    std::uint32_t type = 0;
    std::uint32_t serial = 0; // per peer, carried, never checked
    std::uint32_t crcFlag = 0;
    std::uint32_t crc = 0;
    std::uint32_t reserved0 = 0;
    std::uint32_t reserved1 = 0;
    std::int32_t messageId = 0; // > 0; a reply carries the id of its request
    std::int32_t partNo = 0;    // 1, 2, ...
    std::uint32_t lastPart = 0;
    std::uint32_t reserved2 = 0;
    std::uint32_t replyExpected = 0;
    std::uint32_t reserved3 = 0;
    std::uint32_t reserved4 = 0;

    bool Read(plat::ByteReader& in);
    void Write(plat::ByteWriter& out) const;
};
static_assert(sizeof(OxtFrameHeader) == OxtFrameHeader::kSize);

// In front of each codec layer; flags 0 means the payload is the input unchanged.
struct OxtLayerHeader {
    static constexpr std::size_t kSize = 16;
    // The header and the payload length word that follows it.
    static constexpr std::size_t kWithLength = kSize + 4;

    std::uint32_t flags = 0;
    std::uint32_t inputLength = 0;
    std::uint32_t reserved0 = 0;
    std::uint32_t reserved1 = 0;

    bool Read(plat::ByteReader& in);
    void Write(plat::ByteWriter& out) const;
};
static_assert(sizeof(OxtLayerHeader) == OxtLayerHeader::kSize);

// Word 1 is the message's number: request id, reply code or notification id. The others are 0 in
// everything this side sends and are not read on receipt.
struct OxtMessageHead {
    static constexpr std::size_t kSize = 24;
    // The head and the body length word.
    static constexpr std::size_t kWithLength = kSize + 4;

    std::uint32_t words[6] = {};

    std::uint32_t Number() const { return words[1]; }
    void SetNumber(std::uint32_t number) { words[1] = number; }
    bool Read(plat::ByteReader& in);
    void Write(plat::ByteWriter& out) const;
};
static_assert(sizeof(OxtMessageHead) == OxtMessageHead::kSize);

// A received plain message as the program holds it; the body is null when its length is 0.
struct OxtMessage {
    OxtMessageHead head;
    std::int32_t bodyLength = 0;
    std::unique_ptr<std::uint8_t[]> body;
};

// Where a received message came from; library-made messages carry message id and flag 0.
struct OxtDeliveryInfo {
    static constexpr std::size_t kSize = 24;

    std::uint32_t socket = 0;
    std::uint32_t messageId = 0;
    std::uint32_t replyExpected = 0;
    std::uint32_t connectionId = 0; // receivers drop messages of an earlier connection
    std::uint32_t heldBytes = 0; // what the delivering connection counts for it until it is freed
    std::uint32_t spare = 0;

    bool Read(plat::ByteReader& in);
    void Write(plat::ByteWriter& out) const;
};
static_assert(sizeof(OxtDeliveryInfo) == OxtDeliveryInfo::kSize);

// Frees the body and nulls it; the record belongs to whoever owns it.
void OxtFreeMessage(OxtMessage& message);
// Copies the record with a body of its own; returns the body length.
std::int32_t OxtCopyMessage(OxtMessage& destination, const OxtMessage& source);

namespace net
{

// What the stream holds at its front.
enum class FrameStatus {
    Ok,       // a whole, checked frame
    NeedMore, // wait for more bytes
    Ignored,  // a whole frame of the short length 24: skip it, nothing to dispatch
    Broken,   // L <= 0: the stream cannot be cut any further
    Refused,  // a malformed frame (length rule, chunk length, CRC, type or ids)
};

struct FrameView {
    OxtFrameHeader header;
    std::span<const std::uint8_t> chunk; // inside the checked bytes
    std::size_t size = 0;                // L + 4: the bytes the frame takes from the stream
};

// The length rule from the length word alone, so a receiver never waits for an impossible frame:
// L must be 24 or lie in 57 .. maxPart + 56 (maxPart is at most 4000).
FrameStatus CheckFrameLength(std::int32_t length, std::size_t maxPart);
// Checks the frame at the front of the stream: length rule, then (once whole) the CRC when
// flagged, the chunk length word, the type and the ids. On Ok and Ignored `frame.size` is set.
FrameStatus CheckFrame(std::span<const std::uint8_t> stream, std::size_t maxPart, FrameView& frame);
// Appends one frame carrying `chunk` (1 to 4000 bytes); its CRC flag and word are set from
// withCrc. False, with nothing appended, for a chunk outside that size.
bool BuildFrame(const OxtFrameHeader& header, std::span<const std::uint8_t> chunk, bool withCrc,
                std::vector<std::uint8_t>& out);

// [u32 length][the text and a NUL].
std::vector<std::uint8_t> BuildHello(std::string_view text = kOxtHelloText);
enum class HelloStatus { Ok, NeedMore, Refused };
// The greeting at the front of the stream; `size` is what it takes from it. A length of 0 or above
// maxLength is refused.
HelloStatus ParseHello(std::span<const std::uint8_t> stream, std::size_t maxLength,
                       std::span<const std::uint8_t>& greeting, std::size_t& size);

// Appends [head][i32 b][body].
void WritePlainMessage(const OxtMessageHead& head, std::span<const std::uint8_t> body,
                       CByteBuffer& out);
// Reads a decoded plain message; false when short, when the body length is negative or when it
// claims more bytes than follow.
bool ReadPlainMessage(std::span<const std::uint8_t> bytes, OxtMessage& out);

} // namespace net
