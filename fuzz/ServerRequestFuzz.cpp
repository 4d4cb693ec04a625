// Request bodies as the stand-in server reads them: a run of requests from three connections,
// two of them seated first, each record [client][request][wants reply][u16 length][body].
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "standins/server/GameServer.h"

namespace
{

// Replays the input as requests to a fresh server whose output is thrown away. Three clients
// connect and the first two enter at chairs 0 and 1; client 3 starts connected but not entered,
// and id 4 is never connected, so the server also meets senders it has no entry for. A record is a
// five-byte header and its body, and the loop ends when a whole header can no longer be read.
class NullOutbox : public srv::ServerOutbox
{
public:
    void Reply(srv::ClientId, std::int32_t, int, std::span<const std::uint8_t>) override {}
    void Notify(srv::ClientId, int, std::span<const std::uint8_t>) override {}
};

// The closing 0 goes to the server as a request id like the others: a request byte of 19 picks it,
// and 20 wraps to the first entry.
constexpr int kRequests[] = {
    srv::kCheckVersion, srv::kNetStatistics, srv::kEnterGame,          srv::kLeave,
    srv::kAskLeave,     srv::kQueryRunning,  srv::kGameSnapshot,       srv::kReady,
    srv::kStartCheck,   srv::kRequest201180, srv::kCallPlayer,         srv::kChat,
    srv::kChatNoEcho,   srv::kChangeTable,   srv::kStartCheckAlt,      srv::kCofferQuery,
    srv::kCofferTake,   srv::kCofferSave,    srv::kCofferProtectQuery, 0,
};

// The fields not written here stay zero in the 108-byte body.
std::vector<std::uint8_t> Enter(std::int32_t user, std::int32_t chair)
{
    std::vector<std::uint8_t> body(108, 0);
    plat::PutU32LE(body.data(), static_cast<std::uint32_t>(user));
    plat::PutU32LE(body.data() + 20, static_cast<std::uint32_t>(chair));
    return body;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    srv::ServerOptions options;
    options.tables = 3;
    options.minSilver = 100;
    options.maxSilver = 50000;
    options.dailyTakeLimit = 1000;
    options.protectPassword = 7;
    NullOutbox outbox;
    srv::GameServer server(options, outbox);
    for (srv::ClientId c = 1; c <= 3; ++c)
        server.OnConnected(c);
    server.OnRequest(1, 1, true, srv::kEnterGame, Enter(11, 0));
    server.OnRequest(2, 1, true, srv::kEnterGame, Enter(12, 1));

    plat::ByteReader in(std::span<const std::uint8_t>(data, size));
    // Incremented before use, so the first record carries id 3 and no record repeats the id 1 of
    // the enter requests.
    std::int32_t messageId = 2;
    for (;;) {
        std::uint8_t client = 0, request = 0, wants = 0;
        std::uint16_t length = 0;
        if (!in.ReadU8(client) || !in.ReadU8(request) || !in.ReadU8(wants) || !in.ReadU16(length))
            break;
        const std::span<const std::uint8_t> rest = in.Rest();
        const std::span<const std::uint8_t> body =
            rest.first(std::min<std::size_t>(length, rest.size()));
        // Skips the clamped size, not the stated length, so the reader is never asked to pass the
        // end.
        in.Skip(body.size());
        const srv::ClientId id = 1 + client % 4; // 4: a connection the server never saw
        if (client % 16 == 15)
            server.OnDisconnected(id);
        else
            server.OnRequest(id, ++messageId, (wants & 1) != 0,
                             kRequests[request % std::size(kRequests)], body);
    }
    return 0;
}
