#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// The channel between the hall and the client in place of the hall's window messages: a
// SOCK_SEQPACKET socket pair that the hall makes, the client's end inherited and named by the
// environment variable HALL_FD. One packet carries one window message or one copy-data record,
// whose bytes are exactly the hall contract's (enciphered where that is enciphered). The hall's
// window exists while the channel is open.
namespace plat
{

// Copy-data kinds (the record's dwData).
inline constexpr std::uint32_t COPYDATA_ROOMDATA = 1;
inline constexpr std::uint32_t COPYDATA_GAMEEXIT = 2;
inline constexpr std::uint32_t COPYDATA_LOOKONJOIN = 4;
inline constexpr std::uint32_t COPYDATA_GAMEEXIT_DROPPED = 5;
inline constexpr std::uint32_t COPYDATA_PLAYERQUIT = 6;
inline constexpr std::uint32_t COPYDATA_PLAYERINFO = 7;
inline constexpr std::uint32_t COPYDATA_OPENURL = 11;
inline constexpr std::uint32_t COPYDATA_HALLHOOK = 13;
inline constexpr std::uint32_t COPYDATA_SIGNREPLY = 14;

inline constexpr char kHallFdVariable[] = "HALL_FD";

// Packet layout, little-endian: u32 type, u32 target window, u32 message or kind, u32 wParam,
// u32 lParam or the record's length, then the record. A window message has no record.
struct HallPacket {
    enum class Type : std::uint32_t { Message = 1, CopyData = 2 };
    static constexpr std::size_t kHeaderSize = 20;
    // Room data with 72 players is about 24 KB; nothing the contract sends comes near this.
    static constexpr std::size_t kMaxRecord = 64 * 1024;

    Type type = Type::Message;
    std::uint32_t target = 0;  // window the packet is for; 0: the peer's main window
    std::uint32_t message = 0; // window message id, or the copy-data kind
    std::uint32_t wParam = 0;  // for copy-data: the sending window
    std::int32_t lParam = 0;   // window messages only
    std::vector<std::uint8_t> record;
};

std::vector<std::uint8_t> EncodeHallPacket(const HallPacket& packet);
// False for a short packet, an unknown type, or a length that does not match the record.
bool DecodeHallPacket(std::span<const std::uint8_t> bytes, HallPacket& packet);

class HallChannel
{
public:
    // Writable: asked for with `orWritable`, the channel can take a packet and none was there to
    // read.
    enum class Receive { Packet, Timeout, Closed, Interrupted, Dropped, Writable };

    // Takes ownership of a connected SOCK_SEQPACKET descriptor.
    explicit HallChannel(int fd);
    ~HallChannel();
    HallChannel(const HallChannel&) = delete;
    HallChannel& operator=(const HallChannel&) = delete;

    // The hall's side: a new pair; `peerFd` is the end a child inherits (not close-on-exec).
    static std::unique_ptr<HallChannel> CreatePair(int& peerFd);
    // The client's side: the end named by HALL_FD, accepted only when it is a Unix SEQPACKET
    // socket whose peer runs as the same user; null otherwise. Call it once at start-up, before
    // threads run: it removes HALL_FD, and later children inherit neither the name nor the end.
    static std::unique_ptr<HallChannel> FromEnvironment();
    // A copy of this end that a child inherits (a relaunched client, given it as HALL_FD); the
    // caller closes it once the child has started. -1 on failure.
    int DupForChild() const;

    // False when the channel is closed or the packet could not go within timeoutMs.
    bool Send(const HallPacket& packet, int timeoutMs);
    // One packet, waiting up to timeoutMs (-1: no limit). Dropped: a malformed packet was read
    // and thrown away. Only one thread receives.
    Receive ReceivePacket(HallPacket& packet, int timeoutMs, bool orWritable = false);
    // Wakes the receiving thread; its ReceivePacket returns Interrupted.
    void Interrupt();
    // True until the peer closed its end or Close was called.
    bool IsOpen() const;
    // Shuts the channel in both directions: to the peer, our window is gone.
    void Close();
    int Fd() const { return m_fd; }

private:
    int m_fd;
    int m_wakeFd;
    std::vector<std::uint8_t> m_buffer; // the receiving thread's
    std::atomic<bool> m_closed{false};
};

} // namespace plat
