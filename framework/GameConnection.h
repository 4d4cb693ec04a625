#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "framework/GameCodes.h"
#include "net/OxtSocket.h"
#include "net/ProxyConnectSocket.h"
#include "platform/core/DeploymentSettings.h"

namespace fw
{
class GameHost;
}

// What a waiting request got back: the reply code and the body (empty when there is none).
struct GameReply {
    int code = 0;
    std::vector<std::uint8_t> data;
};

// The proxy settings of the hall's DedeVere.ini, section PROXY. The password is the hall's plain
// text; it goes to the proxy and nowhere else.
struct GameProxySettings {
    int need = 0;
    int port = 1080;
    int sock = 3;
    char host[32] = {};
    char user[32] = {};
    char pwd[32] = {};
};

// The framework's one connection to the game server: AES with the deployment's connection key, no
// compression, a CRC on every frame, parts of 4000 bytes, the greeting, and an optional proxy. On
// top of the transport: the synchronous request call, per-type time-outs, reply texts and the
// round-trip statistics. The framework's requests are in GameConnectionRequests.cpp.
class CGameConnection : public COxtSocket
{
public:
    CGameConnection(std::span<const std::uint8_t> key = {}, int keyBits = 0,
                    std::uint32_t encryptFlags = 0, std::uint32_t compressFlags = 0);
    ~CGameConnection() override;

    using COxtSocket::Connect;
    using COxtSocket::Request;

    void SetApp(fw::GameHost* app) { m_app = app; }
    virtual fw::GameHost* GetApp() const { return m_app; }

    // Sets the codec with the connection key: AES-128, no compression.
    virtual BOOL Init(const plat::Key128& connectionKey);
    // The same with the key of the deployment settings; FALSE when they cannot be read.
    virtual BOOL Init();
    BOOL Close() override;
    // why := 1 when the proxy could not be reached; otherwise why is not written.
    virtual BOOL Connect(const char* name, const char* host, int port, int& why);
    virtual std::string GetProxyHost() const { return m_proxy.host; }
    virtual void SetNotifyThread(DWORD threadId) { m_notifyThread = threadId; }
    virtual void ReadProxySettings(const std::string& iniPath);
    const GameProxySettings& ProxySettings() const { return m_proxy; }

    // TRUE whenever a reply came, whatever its code (or, with wait 0, once sent). FALSE with
    // code 1031 when not connected, 1030 on a time-out; a send failure leaves the code alone.
    virtual BOOL Request(std::string& errorText, int type, std::span<const std::uint8_t> body,
                         GameReply& reply, int wait);
    virtual int RequestTimeout(int type) const;
    // Sets the text for the codes it knows; any other code leaves it alone.
    virtual void ResultText(std::string& text, int code) const;
    // Always sets a text.
    virtual void CommonResultText(std::string& text, int code) const;

    // Framework requests (GameConnectionRequests.cpp).
    virtual BOOL QueryRunning();
    virtual BOOL FetchGameData();
    virtual BOOL CheckVersion(std::string& errorText, int& serverMajor, int& serverMinor);
    virtual BOOL EnterGame(std::string& errorText);
    virtual BOOL SendReady(std::string& errorText);
    virtual BOOL SendLeave(int userId, int chair);
    virtual BOOL AskLeave(std::string& errorText, int userId, int chair);
    virtual BOOL SendChat(const std::string& gbkText);
    virtual BOOL SendChat2(const std::string& gbkText);
    virtual BOOL CallPlayer(int userId);
    virtual BOOL Send201180(int value);
    virtual BOOL SendStatistics();
    virtual BOOL FillEnterInfo(std::span<std::uint8_t, 108> out);
    virtual BOOL FillPlayerInfo(std::span<std::uint8_t, 136> out);
    virtual void StoreGameData(std::span<const std::uint8_t> data);
    virtual BOOL Send201161(std::string& errorText);
    virtual BOOL ChangeTable(std::string& errorText);
    virtual BOOL Send201302(std::string& errorText);
    virtual BOOL QueryCoffer(std::string& errorText, std::span<std::uint8_t, 32> out);
    virtual BOOL SaveSilver(std::string& errorText, int amount);
    virtual BOOL TakeSilver(std::string& errorText, int amount, int answer);
    virtual BOOL QueryProtection(std::string& errorText, std::span<std::uint8_t, 24> out,
                                 int& code);

    // The last successful connect.
    int GetServerPort() const { return m_port; }
    std::string GetServerHost() const { return m_host; }

    // Round trips since the last statistics report.
    std::uint32_t RoundTripTotal() const { return m_roundTripTotal; }
    std::uint32_t RoundTripCount() const { return m_roundTripCount; }
    std::uint32_t RoundTripMax() const { return m_roundTripMax; }

protected:
    void AddRoundTrip(std::uint32_t ms);
    // A header-only request; FALSE without an application.
    BOOL HeaderRequest(std::string& errorText, int type, GameReply& reply, int wait);
    // Header-only request answered by a start check (201161 and 201302).
    BOOL StartCheck(std::string& errorText, int type);
    // The coffer's two queries: the first out.size() bytes of a successful reply.
    BOOL CofferQuery(std::string& errorText, int type, std::span<std::uint8_t> out, int& code);
    BOOL Chat(int type, const std::string& gbkText);
    BOOL Leave(int type, std::string& errorText, int userId, int chair, GameReply& reply, int wait);

private:
    int m_port = 0;
    char m_name[32] = {};
    char m_host[32] = {};
    GameProxySettings m_proxy;
    DWORD m_notifyThread = 0;
    CProxyConnectSocket m_proxySocket;
    std::uint32_t m_roundTripTotal = 0;
    std::uint32_t m_roundTripCount = 0;
    std::uint32_t m_roundTripMax = 0;
    fw::GameHost* m_app = nullptr;
};
