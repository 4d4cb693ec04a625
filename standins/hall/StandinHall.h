#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/DeploymentSettings.h"
#include "platform/core/HallChannel.h"

// The stand-in hall: the hall's side of the contract, enough for the client to run and be tested.
// It serves one client over a hall channel: answers WM_HALL_GAMEWND with the room data of a table
// of four, answers sign requests, sends looker-on joins, player quits, player information and hall
// hooks when told to, and logs every report, relay, user-information request and link request it
// receives as one line each.
namespace standin
{

struct HallOptions {
    std::uint32_t hallWindow = 65537; // field 4: this hall's window
    int gameNumber = 1;
    std::string host = "127.0.0.1";
    int port = 21211;
    int room = 1;
    int user = 1001;
    int table = 0;
    int chair = 0;
    int lookOn = 0;
    std::string caption = "ruvo"; // UTF-8; the command line carries GBK
    int options = 0;
    int options2 = 0;
    int field15 = 0;
    // The other people seated at the table, chair -> user id; computer players sit elsewhere.
    std::map<int, int> players;
    // The game server's deal log, whose settlements the users' figures follow; none: the figures
    // the users start with.
    std::string dealLog;
};

// The fifteen-field command line, quoted, as the hall starts the client with it.
std::string HallCommandLineFor(const HallOptions& options);
// The room data the hall sends for the options: room, table of four, players, title list.
std::vector<std::uint8_t> RoomDataFor(const HallOptions& options);
// A player record (320 bytes) as the hall describes a user, from his profile and the deals the
// server settled (standins/common/UserProfiles.h); chair -1 for one who is not seated.
std::vector<std::uint8_t> PlayerRecordFor(int userId, int table, int chair, int lookOn,
                                          const std::string& dealLog = {});

// Script commands, one a line:
//   lookon <user> | quit <user> <table> <chair> | info <user> | hook <text> | roomdata
//   sign answer|wrong-user|unknown-token|hold|ignore | release | close
class CStandinHall
{
public:
    using LogSink = std::function<void(const std::string&)>;

    CStandinHall(HallOptions options, const plat::Key128& hallKey, LogSink log);

    // Serves until the client's end closes or a "close" command; returns false when it closed
    // the channel itself.
    bool Serve(plat::HallChannel& channel);
    // Queues a script command for the serving thread; safe from any thread.
    void Command(std::string line);
    // Commands that run once the first room data have gone out.
    void SetStartScript(std::vector<std::string> lines) { m_startScript = std::move(lines); }

private:
    enum class SignMode { Answer, WrongUser, UnknownToken, Hold, Ignore };

    bool ServeLoop(plat::HallChannel& channel);
    void FlushOutbox(plat::HallChannel& channel, bool writable);
    void OnPacket(const plat::HallPacket& packet);
    void OnCopyData(const plat::HallPacket& packet);
    bool RunCommands();
    bool RunCommand(const std::string& line);
    void SendSignReply(std::uint32_t window, std::uint32_t token, SignMode mode);
    void SendEnciphered(std::uint32_t target, std::uint32_t kind,
                        const std::vector<std::uint8_t>& record);
    std::string Sign(int userId) const;

    HallOptions m_options;
    plat::Key128 m_key;
    LogSink m_log;
    std::atomic<plat::HallChannel*> m_channel{nullptr};
    std::uint32_t m_clientWindow = 0;
    SignMode m_signMode = SignMode::Answer;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_heldSigns; // window, token
    std::vector<std::string> m_startScript;
    bool m_startScriptQueued = false;
    // Packets for the client that its end has no room for yet; the serving thread's only.
    std::deque<plat::HallPacket> m_outbox;
    std::mutex m_mutex;
    std::deque<std::string> m_commands;
};

} // namespace standin
