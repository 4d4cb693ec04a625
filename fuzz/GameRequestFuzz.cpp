// The card game's requests as the stand-in server's tables read them: a deal between two players
// and two computers, then a run of records [client][request][wants reply][u16 length][body] from
// the players, a looker-on and a connection the server never saw; one request kind lets the clock
// run on instead.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/Tick.h"
#include "standins/server/GameServer.h"
#include "standins/server/GameTable.h"
#include "standins/server/GameTableBodies.h"

namespace
{

// Takes the server's replies and notifications and drops them, so a run checks only how requests
// are handled, not what is sent back.
class NullOutbox : public srv::ServerOutbox
{
public:
    void Reply(srv::ClientId, std::int32_t, int, std::span<const std::uint8_t>) override {}
    void Notify(srv::ClientId, int, std::span<const std::uint8_t>) override {}
};

// A marker rather than a request id: the loop tests for it before sending, so it has to differ
// from the srv ids listed below.
constexpr int kPassTime = 0;
// Picked by request byte modulo the 15 entries, so 14 and 29 both pass time. Adding or moving an
// entry changes what existing inputs mean.
constexpr int kRequests[] = {
    srv::kGamePlayCards,   srv::kGameExpose,      srv::kGameAutoPlayTimeout,
    srv::kGameDealDone,    srv::kGameAskSeeCards, srv::kGameAllowSeeCards,
    srv::kGameExitRequest, srv::kGameExitReply,   srv::kGameCallTrump,
    srv::kGameBuryCards,   srv::kReady,           srv::kGameSnapshot,
    srv::kLeave,           srv::kEnterGame,       kPassTime,
};

std::vector<std::uint8_t> Enter(std::int32_t user, std::int32_t chair, std::int32_t lookOn)
{
    // Only the little-endian fields at offsets 0, 20 and 56 are filled; the rest stays zero.
    std::vector<std::uint8_t> body(108, 0);
    plat::PutU32LE(body.data(), static_cast<std::uint32_t>(user));
    plat::PutU32LE(body.data() + 20, static_cast<std::uint32_t>(chair));
    plat::PutU32LE(body.data() + 56, static_cast<std::uint32_t>(lookOn));
    return body;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    std::uint32_t now = 1000;
    // The lambda holds a reference to the local clock, so it must be replaced before this function
    // returns.
    plat::SetTickSource([&now] { return now; });
    srv::GameTableOptions game;
    game.roomOptions = data[0] & 0x70;
    game.computerDelayMs = 500;
    srv::ServerOptions options;
    options.tables = 1;
    options.makeGame = srv::MakeGameTables(game);
    NullOutbox outbox;
    {
        // The inner block destroys the server while the outbox and the clock it runs on still
        // exist.
        srv::GameServer server(options, outbox);
        for (srv::ClientId c = 1; c <= 3; ++c)
            server.OnConnected(c);
        server.OnRequest(1, 1, true, srv::kEnterGame, Enter(11, 0, 0));
        server.OnRequest(2, 1, true, srv::kEnterGame, Enter(12, 1, 0));
        server.OnRequest(3, 1, true, srv::kEnterGame, Enter(13, 1, 1));
        server.OnRequest(1, 2, false, srv::kReady, {});
        server.OnRequest(2, 2, false, srv::kReady, {});

        plat::ByteReader in(std::span<const std::uint8_t>(data + 1, size - 1));
        // Incremented before use, so the first fuzzed request carries 3, after the 1 and 2 used
        // above.
        std::int32_t messageId = 2;
        for (;;) {
            std::uint8_t client = 0, request = 0, wants = 0;
            std::uint16_t length = 0;
            if (!in.ReadU8(client) || !in.ReadU8(request) || !in.ReadU8(wants) ||
                !in.ReadU16(length))
                break;
            const std::span<const std::uint8_t> rest = in.Rest();
            // A length beyond the input is cut to what is left: 500 with 12 bytes remaining gives
            // a 12-byte body, still delivered.
            const std::span<const std::uint8_t> body =
                rest.first(std::min<std::size_t>(length, rest.size()));
            in.Skip(body.size());
            const int id = kRequests[request % std::size(kRequests)];
            const srv::ClientId from = 1 + client % 4; // 4: a connection the server never saw
            if (id == kPassTime) {
                // The wants byte serves as the duration here, 1 to 30 seconds: 31 gives 2000 ms.
                // Even the shortest step exceeds the 500 ms computer delay.
                now += 1000u * (1 + wants % 30);
                server.Tick();
            } else if (client % 16 == 15) {
                server.OnDisconnected(from);
            } else {
                server.OnRequest(from, ++messageId, (wants & 1) != 0, id, body);
            }
        }
    }
    plat::SetTickSource({});
    return 0;
}
