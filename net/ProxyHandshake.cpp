/*
 * Turns a proxy kind, an operation and a target into request bytes and judges the proxy's replies,
 * with no socket of its own. Start queues the first request and sets how many reply bytes to
 * expect; Feed gathers that many, then hands them to the handler for the kind and step. A handler
 * ends the handshake, raises m_wanted to read on in the same reply, or begins a new reply, often
 * after queueing another request. Requests wait in m_out for TakeOutput, so the caller sends them
 * before it waits for more bytes. Once m_finished is set, no further input is consumed.
 */
#include "net/ProxyHandshake.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "net/Base64Coder.h"

namespace net
{
namespace
{

constexpr std::size_t kSocks4ReplySize = 8;
constexpr std::size_t kSocks5MethodReplySize = 2;
constexpr std::size_t kSocks5LoginReplySize = 2;
constexpr std::size_t kSocks5ReplyHeadSize = 5; // enough to know the address length
constexpr std::size_t kMaxHttpReply = 8192;     // a proxy's reply head beyond this is refused
constexpr std::size_t kMaxField = 255;          // one length byte in SOCKS5

constexpr std::uint8_t kSocks4Granted = 90;
constexpr std::uint8_t kSocks5MethodNone = 0;
constexpr std::uint8_t kSocks5MethodLogin = 2;
constexpr std::uint8_t kSocks5NoMethod = 0xFF;
constexpr std::uint8_t kAddrIPv4 = 1;
constexpr std::uint8_t kAddrName = 3;
constexpr std::uint8_t kAddrIPv6 = 4;

// High byte first, whatever the machine's own order: port 8080 (0x1F90) goes out as 0x1F, 0x90.
void PutPort(std::vector<std::uint8_t>& out, std::uint16_t port)
{
    out.push_back(static_cast<std::uint8_t>(port >> 8));
    out.push_back(static_cast<std::uint8_t>(port));
}

// The address is kept in network order, so its bytes go out as they lie in memory.
void PutAddress(std::vector<std::uint8_t>& out, std::uint32_t address)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(&address);
    out.insert(out.end(), p, p + 4);
}

// The counterpart of PutAddress: the four bytes are copied unchanged, so the result is in network
// order again. Copying also avoids reading a 32-bit value from an unaligned place in the reply.
std::uint32_t GetAddress(const std::uint8_t* p)
{
    std::uint32_t address;
    std::copy(p, p + 4, reinterpret_cast<std::uint8_t*>(&address));
    return address;
}

std::uint16_t GetPort(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

// A name goes into a request line or a counted field as it is: anything that could end the field
// or the line early (NUL, CR, LF, space and other controls) is refused rather than sent.
bool IsSafeName(std::string_view name)
{
    return !name.empty() && name.size() <= kMaxField &&
           std::all_of(name.begin(), name.end(), [](char c) {
               // Where char is signed, a byte from 0x80 up would be negative and fail the test
               // below. As unsigned it passes, so names in a non-ASCII encoding are let through.
               const auto u = static_cast<unsigned char>(c);
               return u > 0x20 && u != 0x7F;
           });
}

std::string DottedAddress(std::uint32_t address)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(&address);
    return std::to_string(p[0]) + '.' + std::to_string(p[1]) + '.' + std::to_string(p[2]) + '.' +
           std::to_string(p[3]);
}

} // namespace

ProxyHandshake::ProxyHandshake(int kind, int operation, ProxyTarget target,
                               std::optional<ProxyLogin> login)
    : m_kind(kind)
    , m_operation(operation)
    , m_target(std::move(target))
    , m_login(std::move(login))
{
}

// Each branch checks the target before it sets the expected reply, and m_step becomes 1 only when
// a whole request is queued. After a failure the step is still 0 and m_out is empty.
bool ProxyHandshake::Start()
{
    m_out.clear();
    const bool byName = m_target.address == 0;
    const std::uint8_t command = m_operation == PROXY_OP_LISTEN ? 2 : 1;
    switch (m_kind) {
    case PROXY_KIND_SOCKS4:
    case PROXY_KIND_SOCKS4A:
        // Plain SOCKS4 has no field for a name, so it needs an address. SOCKS4A can pass the name
        // on, provided it cannot break the NUL-terminated field.
        if (byName && (m_kind == PROXY_KIND_SOCKS4 || !IsSafeName(m_target.name)))
            return StartFailed();
        m_out = {4, command};
        PutPort(m_out, m_target.port);
        if (byName) {
            m_out.insert(m_out.end(), {0, 0, 0, 1, 0}); // 0.0.0.1 and the empty user id
            m_out.insert(m_out.end(), m_target.name.begin(), m_target.name.end());
            m_out.push_back(0);
        } else {
            PutAddress(m_out, m_target.address);
            m_out.push_back(0);
        }
        ExpectReply(kSocks4ReplySize);
        break;
    case PROXY_KIND_SOCKS5:
        if (byName && !IsSafeName(m_target.name))
            return StartFailed();
        // The first message only offers methods: version, count, then the methods. The target
        // follows later, in QueueSocks5Request. With a login set, "no login" is still offered, so
        // the proxy may choose either.
        if (m_login)
            m_out = {5, 2, kSocks5MethodLogin, kSocks5MethodNone};
        else
            m_out = {5, 1, kSocks5MethodNone};
        ExpectReply(kSocks5MethodReplySize);
        break;
    case PROXY_KIND_HTTP: {
        // HTTP has no bind. The line names the target as the caller did, also when it resolved
        // here: the proxy may see other addresses than this machine.
        if (m_operation != PROXY_OP_CONNECT)
            return StartFailed();
        const std::string host =
            m_target.name.empty() ? DottedAddress(m_target.address) : m_target.name;
        // Checked before the host is put into two lines of the request, where a CR or LF would
        // start a header of its own.
        if (!IsSafeName(host))
            return StartFailed();
        const std::string hostPort = host + ':' + std::to_string(m_target.port);
        std::string request = "CONNECT " + hostPort + " HTTP/1.1\r\nHost: " + hostPort + "\r\n";
        if (m_login) {
            const std::string plain = m_login->user + ':' + m_login->password;
            std::string encoded;
            if (!CBase64Coder().EncodeString(
                    {reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size()}, encoded))
                return StartFailed();
            request += "Authorization: Basic " + encoded + "\r\n";
            request += "Proxy-Authorization: Basic " + encoded + "\r\n";
        }
        request += "\r\n";
        m_out.assign(request.begin(), request.end());
        ExpectReply(1); // one byte at a time: the reply head has no length
        break;
    }
    default:
        return StartFailed();
    }
    m_step = 1;
    return true;
}

std::vector<std::uint8_t> ProxyHandshake::TakeOutput()
{
    // Leaves m_out empty, so a second call cannot send the same request again.
    return std::exchange(m_out, {});
}

// Stays above 0 while a reply is due, because a handler that asks for more always raises m_wanted
// above the bytes already held. 0 means that no input is expected: before Start or after the end.
std::size_t ProxyHandshake::Wanted() const
{
    if (m_finished || m_step == 0)
        return 0;
    return m_wanted - m_reply.size();
}

ProxyProgress ProxyHandshake::Feed(std::span<const std::uint8_t> bytes)
{
    if (m_finished)
        return {m_error ? ProxyStatus::Failed : ProxyStatus::Open, 0};
    if (m_step == 0)
        return {Fail(PROXY_FAIL_REPLY), 0};
    std::size_t consumed = 0;
    // One call can pass several stages: when a handler answers Reading, the loop goes on with the
    // rest of the input under the new m_wanted. A SOCKS5 reply of 10 bytes is thus taken as 5 and
    // then 5.
    while (consumed < bytes.size()) {
        const std::size_t n = std::min(Wanted(), bytes.size() - consumed);
        m_reply.insert(m_reply.end(), bytes.begin() + consumed, bytes.begin() + consumed + n);
        consumed += n;
        if (m_reply.size() < m_wanted)
            break;
        const ProxyStatus status = OnReplyComplete();
        // ListenReady also leaves here, though the handshake goes on. Input after `consumed` is
        // untouched, and the caller has to feed it again.
        if (status != ProxyStatus::Reading)
            return {status, consumed};
    }
    return {ProxyStatus::Reading, consumed};
}

void ProxyHandshake::ExpectReply(std::size_t length)
{
    m_reply.clear();
    m_wanted = length;
}

bool ProxyHandshake::StartFailed()
{
    // A partly built request must not be picked up by TakeOutput.
    m_out.clear();
    Fail(PROXY_FAIL_REPLY);
    return false;
}

ProxyStatus ProxyHandshake::Fail(int code)
{
    m_error = code;
    m_finished = true;
    return ProxyStatus::Failed;
}

// Stores where the proxy listens and prepares for the second reply, which comes without another
// request. m_finished stays false, so Feed keeps accepting bytes.
ProxyStatus ProxyHandshake::ListenReady(std::uint32_t address, std::uint16_t port, int nextStep,
                                        std::size_t nextReply)
{
    m_listenAddress = address;
    m_listenPort = port;
    m_step = nextStep;
    ExpectReply(nextReply);
    return ProxyStatus::ListenReady;
}

ProxyStatus ProxyHandshake::Finished()
{
    m_finished = true;
    return m_operation == PROXY_OP_LISTEN ? ProxyStatus::Accepted : ProxyStatus::Open;
}

// Runs only when m_reply holds m_wanted bytes, so the handlers may index up to that length without
// checks of their own.
ProxyStatus ProxyHandshake::OnReplyComplete()
{
    switch (m_kind) {
    case PROXY_KIND_SOCKS4:
    case PROXY_KIND_SOCKS4A:
        return OnSocks4Reply();
    case PROXY_KIND_SOCKS5:
        if (m_step == 1)
            return OnSocks5Method();
        if (m_step == 2)
            return OnSocks5Login();
        return OnSocks5Reply();
    default:
        return OnHttpByte();
    }
}

ProxyStatus ProxyHandshake::OnSocks4Reply()
{
    // The 8 bytes are a zero, the result code, the port at 2 and the address at 4. A bind gets
    // this reply twice, and m_step tells the first from the second.
    if (m_reply[0] != 0 || m_reply[1] != kSocks4Granted)
        return Fail(PROXY_FAIL_REPLY);
    if (m_operation == PROXY_OP_LISTEN && m_step == 1)
        return ListenReady(GetAddress(&m_reply[4]), GetPort(&m_reply[2]), 2, kSocks4ReplySize);
    return Finished();
}

ProxyStatus ProxyHandshake::OnSocks5Method()
{
    const std::uint8_t method = m_reply[1];
    if (m_reply[0] != 5 || method == kSocks5NoMethod)
        return Fail(PROXY_FAIL_SOCKS_VERSION);
    // No login is needed, so step 2 is skipped and the step goes from 1 to 3.
    if (method == kSocks5MethodNone)
        return QueueSocks5Request();
    if (method != kSocks5MethodLogin)
        return Fail(PROXY_FAIL_AUTH_METHOD);
    // A proxy can pick the login method even when it was not offered, so the optional must be
    // tested before it is read.
    if (!m_login)
        return Fail(PROXY_FAIL_NO_LOGIN);
    const std::string& user = m_login->user;
    const std::string& password = m_login->password;
    // Each length has to fit in one byte; 256 would be sent as 0. User "ab" and password "xyz"
    // give 8 bytes: 1, 2, a, b, 3, x, y, z.
    if (user.size() > kMaxField || password.size() > kMaxField)
        return Fail(PROXY_FAIL_REPLY);
    // RFC 1929: version 1, then each field after its length byte.
    m_out.push_back(1);
    m_out.push_back(static_cast<std::uint8_t>(user.size()));
    m_out.insert(m_out.end(), user.begin(), user.end());
    m_out.push_back(static_cast<std::uint8_t>(password.size()));
    m_out.insert(m_out.end(), password.begin(), password.end());
    m_step = 2;
    ExpectReply(kSocks5LoginReplySize);
    return ProxyStatus::Reading;
}

ProxyStatus ProxyHandshake::OnSocks5Login()
{
    if (m_reply[1] != 0)
        return Fail(PROXY_FAIL_LOGIN_REFUSED);
    return QueueSocks5Request();
}

// Reached from step 1 or step 2, depending on whether the proxy wanted a login. With an IPv4
// target the request is 10 bytes: 5, command, 0, type, 4 of address and 2 of port.
ProxyStatus ProxyHandshake::QueueSocks5Request()
{
    const std::uint8_t command = m_operation == PROXY_OP_LISTEN ? 2 : 1;
    m_out.insert(m_out.end(), {5, command, 0});
    if (m_target.address != 0) {
        m_out.push_back(kAddrIPv4);
        PutAddress(m_out, m_target.address);
    } else {
        // Checked in Start.
        m_out.push_back(kAddrName);
        // IsSafeName limited the name to 1 to 255 bytes, so the cast loses nothing.
        m_out.push_back(static_cast<std::uint8_t>(m_target.name.size()));
        m_out.insert(m_out.end(), m_target.name.begin(), m_target.name.end());
    }
    PutPort(m_out, m_target.port);
    m_step = 3;
    ExpectReply(kSocks5ReplyHeadSize);
    return ProxyStatus::Reading;
}

ProxyStatus ProxyHandshake::OnSocks5Reply()
{
    if (m_reply[0] != 5 || m_reply[1] != 0)
        return Fail(PROXY_FAIL_REPLY);
    // The length of 5 marks the first pass. The total lengths set below are 10 for IPv4, 22 for
    // IPv6 and 7 to 262 for a name, never 5, so the second pass goes on to the complete reply.
    // m_reply keeps its first 5 bytes.
    if (m_wanted == kSocks5ReplyHeadSize) {
        // Head, type and the first address byte are in; the rest is address and port.
        switch (m_reply[3]) {
        case kAddrIPv4:
            m_wanted = 4 + 4 + 2;
            break;
        case kAddrName:
            m_wanted = 4 + 1 + m_reply[4] + 2;
            break;
        case kAddrIPv6:
            m_wanted = 4 + 16 + 2;
            break;
        default:
            return Fail(PROXY_FAIL_REPLY);
        }
        return ProxyStatus::Reading;
    }
    // The port is the last two bytes for every address type. Its place is worked out from m_wanted
    // before ListenReady resets that. The second reply comes in at step 4, passes through the same
    // two length stages and ends in Finished.
    if (m_operation == PROXY_OP_LISTEN && m_step == 3) {
        // Only an IPv4 bound address can be told; a name or IPv6 leaves the address 0.
        return ListenReady(m_reply[3] == kAddrIPv4 ? GetAddress(&m_reply[4]) : 0,
                           GetPort(&m_reply[m_wanted - 2]), 4, kSocks5ReplyHeadSize);
    }
    return Finished();
}

// m_reply grows by one byte per call and is not cleared between calls, so each call sees the whole
// head so far. Stopping at the exact end of the head leaves the first tunnel byte unread.
ProxyStatus ProxyHandshake::OnHttpByte()
{
    constexpr std::string_view kVersion = "HTTP/";
    const std::string_view text(reinterpret_cast<const char*>(m_reply.data()), m_reply.size());
    if (text.size() > kMaxHttpReply)
        return Fail(PROXY_FAIL_REPLY);
    // Tests each prefix, so a peer that does not speak HTTP is refused at its first wrong byte
    // instead of after a full line.
    if (text.size() <= kVersion.size()) {
        if (!kVersion.starts_with(text))
            return Fail(PROXY_FAIL_REPLY);
    } else if (!m_statusChecked && text.ends_with("\r\n")) {
        // The status line is complete: its code must be 2xx.
        const std::size_t space = text.find(' ');
        // There must be something between the space and the CR LF. In "HTTP/1.1 200 OK" the space
        // is at 8 and the code's first digit at 9; with nothing after the space, 9 is already the
        // CR and the line is refused.
        if (space == std::string_view::npos || space + 1 >= text.size() - 2 ||
            text[space + 1] != '2')
            return Fail(PROXY_FAIL_REPLY);
        m_statusChecked = true;
    } else if (m_statusChecked && text.ends_with("\r\n\r\n")) {
        m_finished = true;
        m_reply.clear();
        return ProxyStatus::Open;
    }
    ++m_wanted; // keep reading one byte at a time into the same text
    return ProxyStatus::Reading;
}

} // namespace net
