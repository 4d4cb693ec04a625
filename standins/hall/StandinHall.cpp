/*
 * Runs the hall's end of a channel to one client. The serving thread loops through three steps: it
 * runs queued commands, sends waiting replies, then waits for a packet. Command is the way in for
 * other threads: it adds a line under the mutex and interrupts the wait, while the outbox, sign
 * mode, held sign requests and client window are touched by the serving thread alone. Replies are
 * enciphered into the outbox, and FlushOutbox sends them as the client makes room. The client's
 * window is learnt from its first WM_HALL_GAMEWND, which also queues the start script.
 */
#include "standins/hall/StandinHall.h"

#include <cstdio>
#include <sstream>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "net/OxtCipher.h"
#include "platform/core/ByteIo.h"
#include "platform/core/MessageIds.h"
#include "platform/core/Text.h"

namespace standin
{
namespace
{

// A client that sends and reads nothing must not stop the hall reading it: replies wait in a
// queue of this many packets (a room data is up to 64 KB), and beyond it they are dropped.
constexpr std::size_t kMaxQueued = 64;
// Applies to each packet sent at closing, not to the queue as a whole; the first send that fails
// ends the sending.
constexpr int kCloseSendMs = 1000;
constexpr std::size_t kSignReplySize = 272;
constexpr std::size_t kExitReportSize = 188;
constexpr std::size_t kUrlRequestSize = 544;

// Does no bounds check, so callers compare the record's size first.
std::int32_t At(const std::vector<std::uint8_t>& b, std::size_t offset)
{
    return static_cast<std::int32_t>(plat::GetU32LE(b.data() + offset));
}

// Cuts the line at 511 bytes. The arguments pass through C varargs, so strings must be given as
// c_str().
std::string Printf(const char* format, auto... args)
{
    char line[512];
    std::snprintf(line, sizeof line, format, args...);
    return line;
}

} // namespace

CStandinHall::CStandinHall(HallOptions options, const plat::Key128& hallKey, LogSink log)
    : m_options(std::move(options))
    , m_key(hallKey)
    , m_log(std::move(log))
{
}

bool CStandinHall::Serve(plat::HallChannel& channel)
{
    // Published for Command, which needs the channel to wake the loop. While it is null,
    // SendEnciphered logs a failure and queues nothing.
    m_channel = &channel;
    const bool clientGone = ServeLoop(channel);
    m_channel = nullptr;
    return clientGone;
}

bool CStandinHall::ServeLoop(plat::HallChannel& channel)
{
    for (;;) {
        // Runs before the wait, so lines queued before Serve had a channel to interrupt are still
        // picked up.
        if (!RunCommands()) {
            // What the script sent before its close still goes, within a bounded wait.
            while (!m_outbox.empty() && channel.Send(m_outbox.front(), kCloseSendMs))
                m_outbox.pop_front();
            channel.Close();
            m_log("closed");
            return false;
        }
        FlushOutbox(channel, false);
        plat::HallPacket packet;
        // Room to write is asked about only while replies wait; with an empty outbox there would
        // be nothing to do on waking.
        switch (channel.ReceivePacket(packet, -1, !m_outbox.empty())) {
        case plat::HallChannel::Receive::Packet:
            OnPacket(packet);
            break;
        case plat::HallChannel::Receive::Writable:
            FlushOutbox(channel, true);
            break;
        case plat::HallChannel::Receive::Dropped:
            m_log("dropped malformed packet");
            break;
        case plat::HallChannel::Receive::Closed:
            m_log("client gone");
            return true;
        // Any other outcome, such as an interrupt, just goes round again, and RunCommands finds
        // the line that Command queued.
        default:
            break;
        }
    }
}

// Sends what the client's end has room for. A packet that fails although the end just said it
// had room is dropped, so that one bad packet cannot hold the queue.
void CStandinHall::FlushOutbox(plat::HallChannel& channel, bool writable)
{
    while (!m_outbox.empty()) {
        if (!channel.Send(m_outbox.front(), 0)) {
            // Without a fresh report of room, a failed send on an open channel is taken as a full
            // one: the packet stays at the front until Writable comes. On a closed channel the
            // packets are logged and dropped one by one.
            if (!writable && channel.IsOpen())
                return;
            m_log(Printf("send kind=%u failed", m_outbox.front().message));
        }
        m_outbox.pop_front();
        // The report of room covers one packet only. With three waiting, if the first goes and the
        // second fails, the second and third stay queued in order.
        writable = false;
    }
}

void CStandinHall::Command(std::string line)
{
    {
        std::lock_guard lock(m_mutex);
        m_commands.push_back(std::move(line));
    }
    // The line is queued before the interrupt, so the woken loop is sure to find it; the lock is
    // already released by then.
    if (plat::HallChannel* channel = m_channel.load())
        channel->Interrupt();
}

bool CStandinHall::RunCommands()
{
    for (;;) {
        std::string line;
        {
            // Held only to take one line, so other threads can queue more while a command runs.
            // Lines behind a "close" stay in the queue and are not run by this pass.
            std::lock_guard lock(m_mutex);
            if (m_commands.empty())
                return true;
            line = std::move(m_commands.front());
            m_commands.pop_front();
        }
        if (!RunCommand(line))
            return false;
    }
}

void CStandinHall::OnPacket(const plat::HallPacket& p)
{
    if (p.type == plat::HallPacket::Type::CopyData) {
        OnCopyData(p);
        return;
    }
    switch (p.message) {
    case WM_HALL_GAMEWND:
        m_clientWindow = p.wParam;
        m_log(Printf("gamewnd window=%u table=%d", p.wParam, p.lParam));
        SendEnciphered(m_clientWindow, plat::COPYDATA_ROOMDATA, RoomDataFor(m_options));
        // A client that reports its window again gets new room data, but the script is queued only
        // once. Its lines run on the next pass of the loop, so their packets stand behind the room
        // data in the outbox.
        if (!m_startScriptQueued) {
            m_startScriptQueued = true;
            for (const std::string& line : m_startScript)
                Command(line);
        }
        break;
    case WM_HALL_RELAY:
        m_log(Printf("relay window=%u value=%d", p.wParam, p.lParam));
        break;
    case WM_HALL_USERINFO:
        m_log(Printf("userinfo window=%u user=%d", p.wParam, p.lParam));
        // The answer goes to the window that asked, which need not be the one stored from
        // WM_HALL_GAMEWND.
        SendEnciphered(p.wParam, plat::COPYDATA_PLAYERINFO,
                       PlayerRecordFor(p.lParam, m_options.table, -1, 0, m_options.dealLog));
        break;
    case WM_HALL_SIGN: {
        const auto token = static_cast<std::uint32_t>(p.lParam);
        m_log(Printf("sign window=%u token=%u", p.wParam, token));
        // A held request keeps its window and token until "release"; other modes are dealt with at
        // once.
        if (m_signMode == SignMode::Hold)
            m_heldSigns.emplace_back(p.wParam, token);
        else
            SendSignReply(p.wParam, token, m_signMode);
        break;
    }
    default:
        m_log(Printf("message %u ignored", p.message));
        break;
    }
}

void CStandinHall::OnCopyData(const plat::HallPacket& p)
{
    const std::vector<std::uint8_t>& r = p.record;
    // Exit reports are read as they arrive, without deciphering, unlike link requests. The size
    // check covers the fixed offsets read below.
    if ((p.message == plat::COPYDATA_GAMEEXIT || p.message == plat::COPYDATA_GAMEEXIT_DROPPED) &&
        r.size() == kExitReportSize) {
        m_log(Printf("exit kind=%u window=%u user=%d table=%d chair=%d major=%d lookon=%d "
                     "dropped=%d game=%d minor=%d",
                     p.message, static_cast<std::uint32_t>(At(r, 0)), At(r, 4), At(r, 8), At(r, 12),
                     At(r, 16), At(r, 20), At(r, 24), At(r, 28), At(r, 32)));
        return;
    }
    if (p.message == plat::COPYDATA_OPENURL && r.size() == kUrlRequestSize) {
        std::vector<std::uint8_t> plain;
        // The offsets count within the deciphered record, so its size is checked again before any
        // field is read.
        if (COxtCipher().Transform(m_key, 128, r, plain, OXT_FLAG_AES | OXT_DECODE) &&
            plain.size() >= kUrlRequestSize) {
            const std::string text =
                plat::GbkToUtf8(plat::FieldText(reinterpret_cast<const char*>(&plain[20]), 256));
            m_log(Printf("openurl window=%u user=%d game=%d room=%d value=%d text=%s",
                         static_cast<std::uint32_t>(At(plain, 0)), At(plain, 4), At(plain, 8),
                         At(plain, 12), At(plain, 16), text.c_str()));
            return;
        }
    }
    // Also reached by a known kind with the wrong size and by a link request that does not
    // decipher.
    m_log(Printf("copydata kind=%u size=%zu refused", p.message, r.size()));
}

void CStandinHall::SendSignReply(std::uint32_t window, std::uint32_t token, SignMode mode)
{
    // Layout: user id at 0, 32 hex digits of signature from 8, token in the last four bytes at
    // 268; the rest stays zero.
    std::vector<std::uint8_t> reply(kSignReplySize, 0);
    const int user = mode == SignMode::WrongUser ? m_options.user + 1 : m_options.user;
    plat::PutU32LE(reply.data(), static_cast<std::uint32_t>(user));
    // Signs the id that is sent, so in WrongUser mode the signature still matches it: user 1001
    // goes out as 1002 with the signature for "uid=1002".
    const std::string sign = Sign(user);
    std::copy(sign.begin(), sign.end(), reply.begin() + 8);
    plat::PutU32LE(reply.data() + 268, mode == SignMode::UnknownToken ? token + 1000 : token);
    if (mode != SignMode::Ignore)
        SendEnciphered(window, plat::COPYDATA_SIGNREPLY, reply);
}

void CStandinHall::SendEnciphered(std::uint32_t target, std::uint32_t kind,
                                  const std::vector<std::uint8_t>& record)
{
    plat::HallPacket p;
    p.type = plat::HallPacket::Type::CopyData;
    p.target = target;
    p.message = kind;
    p.wParam = m_options.hallWindow;
    if (m_channel.load() == nullptr) {
        m_log(Printf("send kind=%u failed", kind));
        return;
    }
    // The newest packet is the one refused: with 64 waiting, a 65th is logged and lost, and the
    // earlier ones keep their order.
    if (m_outbox.size() >= kMaxQueued) {
        m_log(Printf("send kind=%u dropped: the client reads nothing", kind));
        return;
    }
    COxtCipher().Transform(m_key, 128, record, p.record, OXT_FLAG_AES | OXT_ENCODE);
    m_outbox.push_back(std::move(p));
}

// The hall's signature for a user: an HMAC under the hall key, which the web site can check.
std::string CStandinHall::Sign(int userId) const
{
    const std::string message = "uid=" + std::to_string(userId);
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), m_key.data(), static_cast<int>(m_key.size()),
         reinterpret_cast<const unsigned char*>(message.data()), message.size(), mac, &length);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    // Stops at 32 digits, so only the first 16 of the 32 MAC bytes are used. The high half of each
    // byte comes first: 0xA7 gives "a7".
    for (unsigned int i = 0; i < length && hex.size() < 32; ++i) {
        hex += kDigits[mac[i] >> 4];
        hex += kDigits[mac[i] & 0xF];
    }
    return hex;
}

// Returns false for "close" alone; an unknown verb is logged and the serving goes on.
bool CStandinHall::RunCommand(const std::string& line)
{
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    // Still 0 if no WM_HALL_GAMEWND has arrived, and packets are then addressed to window 0.
    const std::uint32_t window = m_clientWindow;
    if (verb.empty() || verb[0] == '#')
        return true;
    if (verb == "close")
        return false;
    if (verb == "lookon") {
        // A missing or unreadable number leaves 0, and the command is carried out with it.
        int user = 0;
        in >> user;
        SendEnciphered(
            window, plat::COPYDATA_LOOKONJOIN,
            PlayerRecordFor(user, m_options.table, m_options.chair, 1, m_options.dealLog));
    } else if (verb == "quit") {
        int user = 0, table = 0, chair = 0;
        in >> user >> table >> chair;
        std::vector<std::uint8_t> q(16, 0);
        plat::PutU32LE(q.data(), m_options.hallWindow);
        plat::PutU32LE(q.data() + 4, static_cast<std::uint32_t>(user));
        plat::PutU32LE(q.data() + 8, static_cast<std::uint32_t>(table));
        plat::PutU32LE(q.data() + 12, static_cast<std::uint32_t>(chair));
        SendEnciphered(window, plat::COPYDATA_PLAYERQUIT, q);
    } else if (verb == "info") {
        int user = 0;
        in >> user;
        SendEnciphered(window, plat::COPYDATA_PLAYERINFO,
                       PlayerRecordFor(user, m_options.table, -1, 0, m_options.dealLog));
    } else if (verb == "hook") {
        std::string text;
        // Takes the rest of the line with its inner spaces, leaving out only the blanks before it;
        // the bytes are sent without a NUL.
        std::getline(in >> std::ws, text);
        SendEnciphered(window, plat::COPYDATA_HALLHOOK, {text.begin(), text.end()});
    } else if (verb == "roomdata") {
        SendEnciphered(window, plat::COPYDATA_ROOMDATA, RoomDataFor(m_options));
    } else if (verb == "sign") {
        std::string mode;
        in >> mode;
        // Affects later requests only: requests already held stay held, and an unknown mode leaves
        // the current one in force.
        if (mode == "answer")
            m_signMode = SignMode::Answer;
        else if (mode == "wrong-user")
            m_signMode = SignMode::WrongUser;
        else if (mode == "unknown-token")
            m_signMode = SignMode::UnknownToken;
        else if (mode == "hold")
            m_signMode = SignMode::Hold;
        else if (mode == "ignore")
            m_signMode = SignMode::Ignore;
        else
            m_log("unknown sign mode " + mode);
    } else if (verb == "release") {
        // Answers in order of arrival and always correctly, whatever the current mode. The mode
        // itself is unchanged, so under "hold" the next request is held again.
        for (const auto& [replyWindow, token] : m_heldSigns)
            SendSignReply(replyWindow, token, SignMode::Answer);
        m_heldSigns.clear();
    } else {
        m_log("unknown command " + verb);
        return true;
    }
    m_log("did " + line);
    return true;
}

} // namespace standin
