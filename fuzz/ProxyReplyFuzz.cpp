// Proxy replies from the network: the first byte picks the kind, the operation, the login and
// whether the target goes by name; the second the piece size. The same bytes fed in pieces and
// byte by byte must end the same way, after the same number of bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <vector>

#include "net/ProxyHandshake.h"

namespace
{

struct Run {
    net::ProxyStatus status = net::ProxyStatus::Reading;
    int error = 0;
    std::size_t consumed = 0;
    std::vector<std::uint8_t> sent;
};

Run Drive(net::ProxyHandshake& h, std::span<const std::uint8_t> in, std::size_t piece)
{
    Run r;
    if (!h.Start())
        return r;
    r.sent = h.TakeOutput();
    while (r.consumed < in.size()) {
        const std::size_t n = std::min(piece, in.size() - r.consumed);
        const net::ProxyProgress p = h.Feed(in.subspan(r.consumed, n));
        if (p.consumed > n)
            std::abort();
        r.consumed += p.consumed;
        const std::vector<std::uint8_t> more = h.TakeOutput();
        r.sent.insert(r.sent.end(), more.begin(), more.end());
        r.status = p.status;
        if (p.status == net::ProxyStatus::Open || p.status == net::ProxyStatus::Accepted ||
            p.status == net::ProxyStatus::Failed)
            break;
        if (p.status == net::ProxyStatus::Reading && p.consumed < n)
            std::abort(); // a reading handshake must take all it is given
    }
    r.error = h.Error();
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const int kind = PROXY_KIND_SOCKS4 + data[0] % 4;
    const int operation = (data[0] & 0x10) ? PROXY_OP_LISTEN : PROXY_OP_CONNECT;
    std::optional<net::ProxyLogin> login;
    if (data[0] & 0x20)
        login = net::ProxyLogin{"user", "password"};
    const net::ProxyTarget target{"game.example", (data[0] & 0x40) ? 0u : 0x0100007Fu, 21211};
    const std::span<const std::uint8_t> reply(data + 2, size - 2);

    net::ProxyHandshake pieces(kind, operation, target, login);
    net::ProxyHandshake bytes(kind, operation, target, login);
    const Run a = Drive(pieces, reply, data[1] % 32 + 1);
    const Run b = Drive(bytes, reply, 1);
    if (a.status != b.status || a.error != b.error || a.consumed != b.consumed || a.sent != b.sent)
        std::abort();
    return 0;
}
