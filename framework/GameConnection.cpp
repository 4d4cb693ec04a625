/*
 * Connects to the game server, directly or through a proxy, and wraps the transport's request in a
 * blocking call that yields a reply code, the reply's bytes and a text for the user. Connect
 * chooses its route from the settings that ReadProxySettings stored and hands the notify thread's
 * id to the transport, so both must be set beforehand. Request takes its time limit from
 * RequestTimeout, looks up the reply code through ResultText and feeds the round-trip counters.
 */
#include "framework/GameConnection.h"

#include <algorithm>
#include <cstring>

#include "framework/GameHost.h"
#include "platform/core/Profile.h"
#include "platform/core/Text.h"
#include "platform/core/Tick.h"

namespace
{

// The greeting with its NUL.
constexpr std::uint8_t kGreeting[] = "Hello! Diva Roreror.";
// 20 characters and the NUL; the whole array, NUL included, is passed as the greeting.
static_assert(sizeof kGreeting == 21);

// Both limits are ten seconds: this one is in seconds, the next in milliseconds.
constexpr int kConnectTimeoutS = 10;
constexpr DWORD kGreetingWaitMs = 10000;

// Cut on a character boundary: the hall stores these texts in GBK.
template <std::size_t N> void CopyField(char (&field)[N], std::string_view text)
{
    // One byte is kept for the NUL. In a 32-byte field, 16 two-byte characters are cut to 15,
    // which is 30 bytes, and the last two bytes become zero. Zeroing the whole rest also removes
    // what a longer earlier text left behind.
    const std::string_view cut = plat::CutGbk(text, N - 1);
    std::memcpy(field, cut.data(), cut.size());
    std::memset(field + cut.size(), 0, N - cut.size());
}

struct CodeText {
    int code;
    const char* text;
};

constexpr CodeText kResultTexts[] = {
    {RC_OBJECT_MISSING, "对象不存在。"},
    {RC_OBJECT_EXISTS, "对象已存在。"},
    {RC_REQUEST_FAILED, "请求处理失败。"},
    {RC_UNSUPPORTED, "不支持的请求。"},
    {RC_AUTH_FAILED, "用户认证失败。"},
    {RC_LOOKON_NOT_READY, "游戏还没有准备好,请稍候再旁观。"},
    {RC_LOOKON_FULL, "没有空余的旁观位置。"},
    {RC_ENTER_FAILED_60, "进入游戏失败，请重新开始。"},
    {RC_ENTER_FAILED_70, "进入游戏失败，请重新开始。"},
    {RC_ENTER_FAILED_78, "进入游戏失败，请重新开始。"},
};

// Searched only by CommonResultText; Request looks in the table above.
constexpr CodeText kCommonTexts[] = {
    {RC_SERVER_BUSY, "服务器繁忙！"},
    {RC_FEATURE_OFF, "该功能暂不支持。"},
    {RC_MAINTENANCE, "非常抱歉，系统正在维护中，请稍候再操作。"},
    {RC_CONNECTION_GONE, "与服务器连接已经断开。"},
    {RC_RELOGIN, "请求失败，请您重新登录大厅进行身份验证。"},
    {RC_BAD_USERNAME, "用户名位数不正确。"},
    {RC_NOT_LOGGED_IN, "请先登录游戏大厅。"},
    {RC_ROOM_CLOSED, "对不起，此房间已关闭，请到别的房间。"},
    {RC_ROOM_PAUSED, "该房间暂时关闭，请换一个房间。"},
    {RC_ROOM_NOT_OPEN, "房间未开放。"},
    {RC_ACCOUNT_DISABLED, "帐户已被禁用，请与管理员联系。"},
};

// Null for an unlisted code lets ResultText keep the caller's text and CommonResultText fall back
// to a general one.
const char* FindText(std::span<const CodeText> table, int code)
{
    for (const CodeText& entry : table) {
        if (entry.code == code)
            return entry.text;
    }
    return nullptr;
}

// Switches the busy cursor off on every way out of a scope, early returns included. Copying is
// barred so that it is switched off once; without an application it does nothing.
class BusyCursor
{
public:
    explicit BusyCursor(fw::GameHost* app)
        : m_app(app)
    {
        if (m_app)
            m_app->SetBusyCursor(true);
    }
    ~BusyCursor()
    {
        if (m_app)
            m_app->SetBusyCursor(false);
    }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    fw::GameHost* m_app;
};

} // namespace

CGameConnection::CGameConnection(std::span<const std::uint8_t> key, int keyBits,
                                 std::uint32_t encryptFlags, std::uint32_t compressFlags)
    : COxtSocket(key, keyBits, encryptFlags, compressFlags, true, kOxtMaxPartSize)
{
}

CGameConnection::~CGameConnection()
{
    m_proxySocket.Close();
    COxtSocket::Close();
}

BOOL CGameConnection::Init(const plat::Key128& connectionKey)
{
    return SetCodec(connectionKey, 128, OXT_FLAG_AES, 0);
}

BOOL CGameConnection::Init()
{
    plat::DeploymentSettings settings;
    const plat::SettingsResult result =
        plat::LoadDeploymentSettings(plat::DeploymentSettingsPath(), settings);
    // Created counts as success too: the settings are then used just as if they had been read.
    // After any other result the codec stays as it was.
    if (result != plat::SettingsResult::Ok && result != plat::SettingsResult::Created)
        return FALSE;
    return Init(settings.connectionKey);
}

BOOL CGameConnection::Close()
{
    m_proxySocket.Close();
    return COxtSocket::Close();
}

void CGameConnection::ReadProxySettings(const std::string& iniPath)
{
    // With no Need entry the value is 0, and Connect then goes straight to the server.
    m_proxy.need = GetPrivateProfileInt("PROXY", "Need", 0, iniPath);
    m_proxy.port = GetPrivateProfileInt("PROXY", "Port", 1080, iniPath);
    m_proxy.sock = GetPrivateProfileInt("PROXY", "Sock", 3, iniPath);
    CopyField(m_proxy.host, GetPrivateProfileString("PROXY", "Host", "", iniPath));
    CopyField(m_proxy.user, GetPrivateProfileString("PROXY", "User", "", iniPath));
    CopyField(m_proxy.pwd, GetPrivateProfileString("PROXY", "pwd", "", iniPath));
}

BOOL CGameConnection::Connect(const char* name, const char* host, int port, int& why)
{
    const BusyCursor busy(m_app);
    // The old connection goes first, so a failed attempt leaves none open, while the stored name,
    // host and port still describe the last successful one.
    COxtSocket::Close();
    const std::span<const std::uint8_t> greeting(kGreeting, sizeof kGreeting);
    BOOL ok = FALSE;
    if (m_proxy.need != 0) {
        if (!m_proxySocket.ConnectWait(host ? host : "", port, m_proxy.sock, m_proxy.host,
                                       m_proxy.port, std::string(m_proxy.user), m_proxy.pwd,
                                       kConnectTimeoutS)) {
            why = 1;
            return FALSE;
        }
        // Detach takes the descriptor out of the proxy socket, so that this object can go on with
        // it. Attach then uses the same mode, greeting and wait as the direct route.
        const int fd = m_proxySocket.Detach();
        ok = fd >= 0 &&
             Attach(fd, 0, m_notifyThread, OXT_MODE_HELLO, greeting, kGreetingWaitMs, nullptr, 0);
    } else {
        ok = COxtSocket::Connect(host, port, kConnectTimeoutS, 0, m_notifyThread, OXT_MODE_HELLO,
                                 greeting, kGreetingWaitMs);
    }
    if (ok) {
        m_port = port;
        CopyField(m_name, name ? name : "");
        CopyField(m_host, host ? host : "");
    }
    return ok;
}

BOOL CGameConnection::Request(std::string& errorText, int type, std::span<const std::uint8_t> body,
                              GameReply& reply, int wait)
{
    const BusyCursor busy(m_app);
    // Cleared before anything can fail, so no data of an earlier reply survives and a send failure
    // returns code 0.
    reply = GameReply{};
    if (!IsConnected()) {
        reply.code = RC_NOT_CONNECTED;
        errorText = "与服务器连接断开。";
        return FALSE;
    }
    OxtDeliveryInfo send;
    send.socket = static_cast<std::uint32_t>(GetSocket());
    send.replyExpected = static_cast<std::uint32_t>(wait);
    OxtMessage request;
    request.head.SetNumber(static_cast<std::uint32_t>(type));
    request.bodyLength = static_cast<std::int32_t>(body.size());
    if (!body.empty()) {
        request.body = std::make_unique<std::uint8_t[]>(body.size());
        std::memcpy(request.body.get(), body.data(), body.size());
    }
    OxtMessage answer;
    int timedOut = 0;
    // The time-outs are in seconds, the transport wants milliseconds: type 200110 gives 30, so
    // 30000.
    const DWORD waitMs = static_cast<DWORD>(RequestTimeout(type)) * 1000;
    const std::uint32_t start = GetTickCount();
    if (!COxtSocket::Request(send, request, &answer, &timedOut, waitMs, 0, 0, TRUE, nullptr, 0)) {
        if (timedOut) {
            reply.code = RC_REQUEST_TIMEOUT;
            errorText = "请求处理超时。";
        } else {
            errorText = "请求发送失败。";
        }
        return FALSE;
    }
    // Without a reply to wait for, the code stays 0 and the error text is not touched.
    if (wait == 0)
        return TRUE;
    // Only a wait of exactly 1 enters the statistics; other non-zero values still read the reply.
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is
    // 32 ms.
    if (wait == 1)
        AddRoundTrip(GetTickCount() - start);
    reply.code = static_cast<int>(answer.head.Number());
    if (answer.body && answer.bodyLength > 0)
        reply.data.assign(answer.body.get(), answer.body.get() + answer.bodyLength);
    // TRUE follows even for a code that means refusal, so callers have to check reply.code as
    // well.
    ResultText(errorText, reply.code);
    return TRUE;
}

int CGameConnection::RequestTimeout(int type) const
{
    // In seconds; a type not listed gets 10.
    switch (type) {
    case 200110:
        return 30;
    case 201001:
        return 15;
    case 201125:
    case 201130:
        return 5;
    default:
        return 10;
    }
}

void CGameConnection::ResultText(std::string& text, int code) const
{
    if (const char* found = FindText(kResultTexts, code))
        text = found;
}

void CGameConnection::CommonResultText(std::string& text, int code) const
{
    const char* found = FindText(kCommonTexts, code);
    text = found ? found : "操作失败！";
}

void CGameConnection::AddRoundTrip(std::uint32_t ms)
{
    // Total and count are kept apart so that a mean can be formed: trips of 20, 30 and 10 ms give
    // count 3, total 60 and maximum 30.
    ++m_roundTripCount;
    m_roundTripTotal += ms;
    m_roundTripMax = std::max(m_roundTripMax, ms);
}
