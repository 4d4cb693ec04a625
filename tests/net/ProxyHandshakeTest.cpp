#include "net/ProxyHandshake.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <arpa/inet.h>
#include <gtest/gtest.h>

namespace
{

using Bytes = std::vector<std::uint8_t>;
using net::ProxyHandshake;
using net::ProxyLogin;
using net::ProxyStatus;
using net::ProxyTarget;

// "05 00 'abc' ff": hex bytes and quoted text, so each script reads like the wire.
Bytes W(std::string_view spec)
{
    Bytes out;
    for (std::size_t i = 0; i < spec.size();) {
        const char c = spec[i];
        if (c == ' ') {
            ++i;
        } else if (c == '\'') {
            const std::size_t end = spec.find('\'', i + 1);
            out.insert(out.end(), spec.begin() + i + 1, spec.begin() + end);
            i = end + 1;
        } else {
            out.push_back(
                static_cast<std::uint8_t>(std::stoi(std::string(spec.substr(i, 2)), nullptr, 16)));
            i += 2;
        }
    }
    return out;
}

Bytes T(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

std::uint32_t Ip(const char* dotted)
{
    return inet_addr(dotted);
}

struct Outcome {
    ProxyStatus status = ProxyStatus::Reading;
    std::size_t consumed = 0;
    Bytes sent;
    int error = 0;
    int listenReady = 0;
    std::uint32_t listenAddress = 0;
    std::uint16_t listenPort = 0;
};

// Plays the proxy's script against the handshake in pieces of the given size, collecting what the
// client sends, as a socket driver would.
Outcome Drive(ProxyHandshake& h, const Bytes& script, std::size_t piece)
{
    Outcome r;
    if (!h.Start()) {
        r.status = ProxyStatus::Failed;
        r.error = h.Error();
        return r;
    }
    r.sent = h.TakeOutput();
    while (r.consumed < script.size()) {
        const std::size_t n = std::min(piece, script.size() - r.consumed);
        const auto p = h.Feed(std::span(script).subspan(r.consumed, n));
        r.consumed += p.consumed;
        const Bytes more = h.TakeOutput();
        r.sent.insert(r.sent.end(), more.begin(), more.end());
        r.status = p.status;
        if (p.status == ProxyStatus::ListenReady) {
            ++r.listenReady;
            r.listenAddress = h.ListenAddress();
            r.listenPort = h.ListenPort();
        } else if (p.status != ProxyStatus::Reading) {
            break;
        } else if (p.consumed < n) {
            ADD_FAILURE() << "a reading handshake left input unread";
            break;
        }
    }
    r.error = h.Error();
    return r;
}

struct Case {
    const char* name;
    int kind;
    int operation;
    ProxyTarget target;
    std::optional<ProxyLogin> login;
    Bytes script; // everything the proxy sends, tunnel bytes included
    Bytes sent;   // everything the client must send
    ProxyStatus status;
    int error;
    std::size_t consumed;
};

const ProxyTarget kByAddress{"", Ip("10.1.2.3"), 21211};
const ProxyTarget kByName{"game.example", 0, 21211};
const ProxyLogin kLogin{"alice", "s3cret"};
const Bytes kSocks5Greeting = W("05 01 00");
const Bytes kSocks5LoginGreeting = W("05 02 02 00");
const Bytes kSocks5Connect = W("05 01 00 01 0a010203 52db");
const Bytes kAliceLogin = W("01 05 'alice' 06 's3cret'");
const Bytes kSocks5Granted = W("05 00 00 01 7f000001 0438");

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

const Case kCases[] = {
    {"Socks4Granted", PROXY_KIND_SOCKS4, PROXY_OP_CONNECT, kByAddress, std::nullopt,
     W("00 5a 0000 00000000 'tunnel'"), W("04 01 52db 0a010203 00"), ProxyStatus::Open, 0, 8},
    {"Socks4Refused", PROXY_KIND_SOCKS4, PROXY_OP_CONNECT, kByAddress, std::nullopt,
     W("00 5b 0000 00000000"), W("04 01 52db 0a010203 00"), ProxyStatus::Failed, PROXY_FAIL_REPLY,
     8},
    {"Socks4ReplyVersionNotZero", PROXY_KIND_SOCKS4, PROXY_OP_CONNECT, kByAddress, std::nullopt,
     W("04 5a 0000 00000000"), W("04 01 52db 0a010203 00"), ProxyStatus::Failed, PROXY_FAIL_REPLY,
     8},
    {"Socks4CannotPassAName",
     PROXY_KIND_SOCKS4,
     PROXY_OP_CONNECT,
     kByName,
     std::nullopt,
     {},
     {},
     ProxyStatus::Failed,
     PROXY_FAIL_REPLY,
     0},
    {"Socks4aSendsTheName", PROXY_KIND_SOCKS4A, PROXY_OP_CONNECT, kByName, std::nullopt,
     W("00 5a 0000 00000000"), W("04 01 52db 00000001 00 'game.example' 00"), ProxyStatus::Open, 0,
     8},
    {"Socks4aWithAddressSendsNoName", PROXY_KIND_SOCKS4A, PROXY_OP_CONNECT, kByAddress,
     std::nullopt, W("00 5a 0000 00000000"), W("04 01 52db 0a010203 00"), ProxyStatus::Open, 0, 8},
    {"Socks5NoLogin", PROXY_KIND_SOCKS5, PROXY_OP_CONNECT, kByAddress, std::nullopt,
     Cat({W("05 00"), kSocks5Granted}), Cat({kSocks5Greeting, kSocks5Connect}), ProxyStatus::Open,
     0, 12},
    {"Socks5LoginOfferedButNotAsked", PROXY_KIND_SOCKS5, PROXY_OP_CONNECT, kByAddress, kLogin,
     Cat({W("05 00"), kSocks5Granted}), Cat({kSocks5LoginGreeting, kSocks5Connect}),
     ProxyStatus::Open, 0, 12},
    {"Socks5Login", PROXY_KIND_SOCKS5, PROXY_OP_CONNECT, kByAddress, kLogin,
     Cat({W("05 02 01 00"), kSocks5Granted, T("tunnel")}),
     Cat({kSocks5LoginGreeting, kAliceLogin, kSocks5Connect}), ProxyStatus::Open, 0, 14},
    {"Socks5LoginRefused", PROXY_KIND_SOCKS5, PROXY_OP_CONNECT, kByAddress, kLogin,
     W("05 02 01 01"), Cat({kSocks5LoginGreeting, kAliceLogin}), ProxyStatus::Failed,
     PROXY_FAIL_LOGIN_REFUSED, 4},
    {"Socks5AsksLoginNoneSet", PROXY_KIND_SOCKS5, PROXY_OP_CONNECT, kByAddress, std::nullopt,
     W("05 02"), kSocks5Greeting, ProxyStatus::Failed, PROXY_FAIL_NO_LOGIN, 2},
    {"Socks5NoAcceptableMethod", PROXY_KIND_SOCKS5, PROXY_OP_CONNECT, kByAddress, std::nullopt,
     W("05 ff"), kSocks5Greeting, ProxyStatus::Failed, PROXY_FAIL_SOCKS_VERSION, 2},
    {"Socks5MethodReplyVersion4", PROXY_KIND_SOCKS5, PROXY_OP_CONNECT, kByAddress, std::nullopt,
     W("04 00"), kSocks5Greeting, ProxyStatus::Failed, PROXY_FAIL_SOCKS_VERSION, 2},
    {"Socks5UnknownMethod", PROXY_KIND_SOCKS5, PROXY_OP_CONNECT, kByAddress, std::nullopt,
     W("05 01"), kSocks5Greeting, ProxyStatus::Failed, PROXY_FAIL_AUTH_METHOD, 2},
    {"Socks5SendsTheName", PROXY_KIND_SOCKS5, PROXY_OP_CONNECT, kByName, std::nullopt,
     Cat({W("05 00"), kSocks5Granted}),
     Cat({kSocks5Greeting, W("05 01 00 03 0c 'game.example' 52db")}), ProxyStatus::Open, 0, 12},
    // A bound address given as a 9-byte name: 16 bytes in all, and not one tunnel byte more.
    {"Socks5ReplyWithNameAddress", PROXY_KIND_SOCKS5, PROXY_OP_CONNECT, kByAddress, std::nullopt,
     W("05 00 05 00 00 03 09 'proxy.lan' 0438 'Hello'"), Cat({kSocks5Greeting, kSocks5Connect}),
     ProxyStatus::Open, 0, 2 + 16},
    {"Socks5ReplyWithIPv6Address", PROXY_KIND_SOCKS5, PROXY_OP_CONNECT, kByAddress, std::nullopt,
     W("05 00 05 00 00 04 00000000000000000000000000000001 0438 'Hello'"),
     Cat({kSocks5Greeting, kSocks5Connect}), ProxyStatus::Open, 0, 2 + 22},
    {"Socks5ReplyUnknownAddressType", PROXY_KIND_SOCKS5, PROXY_OP_CONNECT, kByAddress, std::nullopt,
     W("05 00 05 00 00 05 00"), Cat({kSocks5Greeting, kSocks5Connect}), ProxyStatus::Failed,
     PROXY_FAIL_REPLY, 2 + 5},
    {"Socks5ConnectRefused", PROXY_KIND_SOCKS5, PROXY_OP_CONNECT, kByAddress, std::nullopt,
     W("05 00 05 05 00 01 00000000 0000"), Cat({kSocks5Greeting, kSocks5Connect}),
     ProxyStatus::Failed, PROXY_FAIL_REPLY, 2 + 5},
    {"Socks5NameTooLong",
     PROXY_KIND_SOCKS5,
     PROXY_OP_CONNECT,
     ProxyTarget{std::string(256, 'a'), 0, 80},
     std::nullopt,
     {},
     {},
     ProxyStatus::Failed,
     PROXY_FAIL_REPLY,
     0},
    {"HttpOk", PROXY_KIND_HTTP, PROXY_OP_CONNECT, kByName, std::nullopt,
     T("HTTP/1.1 200 Connection established\r\nProxy-agent: p\r\n\r\nHello"),
     T("CONNECT game.example:21211 HTTP/1.1\r\nHost: game.example:21211\r\n\r\n"),
     ProxyStatus::Open, 0, 55},
    {"HttpAddressWhenNoName", PROXY_KIND_HTTP, PROXY_OP_CONNECT, kByAddress, std::nullopt,
     T("HTTP/1.0 200 OK\r\n\r\n"),
     T("CONNECT 10.1.2.3:21211 HTTP/1.1\r\nHost: 10.1.2.3:21211\r\n\r\n"), ProxyStatus::Open, 0,
     19},
    {"HttpNameAlsoWhenResolvedHere", PROXY_KIND_HTTP, PROXY_OP_CONNECT,
     ProxyTarget{"game.example", Ip("10.1.2.3"), 21211}, std::nullopt, T("HTTP/1.0 200 OK\r\n\r\n"),
     T("CONNECT game.example:21211 HTTP/1.1\r\nHost: game.example:21211\r\n\r\n"),
     ProxyStatus::Open, 0, 19},
    // RFC 7617's example credentials and their encoding.
    {"HttpBasicLogin", PROXY_KIND_HTTP, PROXY_OP_CONNECT, kByName,
     ProxyLogin{"Aladdin", "open sesame"}, T("HTTP/1.1 200 OK\r\n\r\n"),
     T("CONNECT game.example:21211 HTTP/1.1\r\nHost: game.example:21211\r\n"
       "Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n"
       "Proxy-Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n\r\n"),
     ProxyStatus::Open, 0, 19},
    // Refused as soon as the status line ends, before its headers.
    {"Http407", PROXY_KIND_HTTP, PROXY_OP_CONNECT, kByName, std::nullopt,
     T("HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic\r\n\r\n"),
     T("CONNECT game.example:21211 HTTP/1.1\r\nHost: game.example:21211\r\n\r\n"),
     ProxyStatus::Failed, PROXY_FAIL_REPLY, 44},
    {"HttpStatusLineWithoutCode", PROXY_KIND_HTTP, PROXY_OP_CONNECT, kByName, std::nullopt,
     T("HTTP/1.1\r\n\r\n"),
     T("CONNECT game.example:21211 HTTP/1.1\r\nHost: game.example:21211\r\n\r\n"),
     ProxyStatus::Failed, PROXY_FAIL_REPLY, 10},
    {"HttpGarbage", PROXY_KIND_HTTP, PROXY_OP_CONNECT, kByName, std::nullopt, T("SSH-2.0-x\r\n"),
     T("CONNECT game.example:21211 HTTP/1.1\r\nHost: game.example:21211\r\n\r\n"),
     ProxyStatus::Failed, PROXY_FAIL_REPLY, 1},
    {"HttpNameCannotCarryHeaders",
     PROXY_KIND_HTTP,
     PROXY_OP_CONNECT,
     ProxyTarget{"game.example\r\nX-Injected: 1", 0, 80},
     std::nullopt,
     {},
     {},
     ProxyStatus::Failed,
     PROXY_FAIL_REPLY,
     0},
    {"HttpHasNoBind",
     PROXY_KIND_HTTP,
     PROXY_OP_LISTEN,
     kByAddress,
     std::nullopt,
     {},
     {},
     ProxyStatus::Failed,
     PROXY_FAIL_REPLY,
     0},
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class ProxyHandshakeScript : public testing::TestWithParam<Case>
{
};

TEST_P(ProxyHandshakeScript, WholeAndByteByByte)
{
    const Case& c = GetParam();
    for (std::size_t piece : {c.script.size() + 1, std::size_t{1}}) {
        SCOPED_TRACE(piece == 1 ? "byte by byte" : "whole");
        ProxyHandshake h(c.kind, c.operation, c.target, c.login);
        const Outcome r = Drive(h, c.script, piece);
        EXPECT_EQ(r.sent, c.sent);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.consumed, c.consumed);
        EXPECT_EQ(h.Wanted(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Replies, ProxyHandshakeScript, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProxyHandshake, ReadsNoMoreThanTheReplyNeeds)
{
    ProxyHandshake h(PROXY_KIND_SOCKS5, PROXY_OP_CONNECT, kByAddress, std::nullopt);
    ASSERT_TRUE(h.Start());
    EXPECT_EQ(h.Wanted(), 2u);
    h.Feed(W("05 00"));
    EXPECT_EQ(h.Wanted(), 5u);
    h.Feed(W("05 00 00 03 09"));
    EXPECT_EQ(h.Wanted(), 11u); // the rest of the name and the port
    EXPECT_EQ(h.Step(), 3);
}

// The bind paths: a first reply with the listening address, a second when the peer arrives.
TEST(ProxyHandshake, BindReportsListenAddressThenAccept)
{
    struct BindCase {
        const char* name;
        int kind;
        Bytes script;
        Bytes sent;
        ProxyStatus status;
        std::size_t consumed;
    };
    const BindCase cases[] = {
        {"socks4", PROXY_KIND_SOCKS4, W("00 5a 1f90 c0a80001 00 5a 0000 00000000"),
         W("04 02 0000 0a010203 00"), ProxyStatus::Accepted, 16},
        {"socks5", PROXY_KIND_SOCKS5,
         W("05 00 05 00 00 01 c0a80001 1f90 05 00 00 01 0a010203 9c40 'data'"),
         W("05 01 00 05 02 00 01 0a010203 0000"), ProxyStatus::Accepted, 22},
        {"socks5 second reply refused", PROXY_KIND_SOCKS5,
         W("05 00 05 00 00 01 c0a80001 1f90 05 02 00 01 00000000 0000"),
         W("05 01 00 05 02 00 01 0a010203 0000"), ProxyStatus::Failed, 17},
    };
    for (const BindCase& c : cases) {
        for (std::size_t piece : {c.script.size(), std::size_t{1}}) {
            SCOPED_TRACE(testing::Message() << c.name << ", pieces of " << piece);
            ProxyHandshake h(c.kind, PROXY_OP_LISTEN, {"", Ip("10.1.2.3"), 0}, std::nullopt);
            const Outcome r = Drive(h, c.script, piece);
            EXPECT_EQ(r.sent, c.sent);
            EXPECT_EQ(r.listenReady, 1);
            EXPECT_EQ(r.listenAddress, Ip("192.168.0.1"));
            EXPECT_EQ(r.listenPort, 8080);
            EXPECT_EQ(r.status, c.status);
            EXPECT_EQ(r.consumed, c.consumed);
        }
    }
}

TEST(ProxyHandshake, HttpReplyHeadIsBounded)
{
    ProxyHandshake h(PROXY_KIND_HTTP, PROXY_OP_CONNECT, kByName, std::nullopt);
    Bytes reply = T("HTTP/1.1 200 OK\r\n");
    while (reply.size() < 20000)
        reply.insert(reply.end(), {'X', ':', ' ', 'y', '\r', '\n'});
    const Outcome r = Drive(h, reply, reply.size());
    EXPECT_EQ(r.status, ProxyStatus::Failed);
    EXPECT_EQ(r.error, PROXY_FAIL_REPLY);
    EXPECT_LT(r.consumed, reply.size());
}

TEST(ProxyHandshake, SocksLoginFieldsLongerThan255AreRefused)
{
    ProxyHandshake h(PROXY_KIND_SOCKS5, PROXY_OP_CONNECT, kByAddress,
                     ProxyLogin{std::string(256, 'u'), "p"});
    const Outcome r = Drive(h, W("05 02"), 64);
    EXPECT_EQ(r.sent, kSocks5LoginGreeting);
    EXPECT_EQ(r.status, ProxyStatus::Failed);
    EXPECT_EQ(r.error, PROXY_FAIL_REPLY);
}

} // namespace
