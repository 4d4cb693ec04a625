/*
 * Carries messages and copy-data records between this process and the hall over one channel.
 * Outgoing calls build a packet and send it with a time limit; the registered hall window turns
 * message calls on the hall's number into the same packets. Incoming packets arrive through the
 * reader thread or a polled call, and both go through one filter that deciphers them, matches sign
 * replies to waiting requests by token and gives the rest to the handler. Either path unregisters
 * the hall's window when the channel closes.
 */
#include "framework/HallLink.h"

#include <algorithm>
#include <chrono>

#include "platform/core/Hold.h"
#include "platform/core/MessageIds.h"
#include "platform/core/WindowHandle.h"

namespace fw
{
namespace
{

// The hall's window as this process sees it: what is posted or sent to it goes over the channel.
class HallWindow : public plat::ForeignWindow
{
public:
    explicit HallWindow(std::shared_ptr<plat::HallChannel> channel)
        : m_channel(std::move(channel))
    {
    }

    bool Post(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        plat::HallPacket p;
        p.message = message;
        // Both parameters travel as 32 bits, so the upper half of a 64-bit value is lost.
        p.wParam = static_cast<std::uint32_t>(wParam);
        p.lParam = static_cast<std::int32_t>(lParam);
        return m_channel->Send(p, CHallLink::kSendTimeoutMs);
    }

    bool Send(UINT message, WPARAM wParam, LPARAM lParam, DWORD timeoutMs, LRESULT& result) override
    {
        // Stays 0 whatever happens: the channel brings back no result, and a message other than
        // copy-data is merely posted.
        result = 0;
        const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (message != WM_COPYDATA || cds == nullptr)
            return Post(message, wParam, lParam);
        plat::HallPacket p;
        p.type = plat::HallPacket::Type::CopyData;
        p.message = static_cast<std::uint32_t>(cds->dwData);
        p.wParam = static_cast<std::uint32_t>(wParam);
        const auto* data = static_cast<const std::uint8_t*>(cds->lpData);
        if (data != nullptr)
            p.record.assign(data, data + cds->cbData);
        // The channel takes an int: without the cap, a limit of 0xFFFFFFFF would turn into -1.
        return m_channel->Send(p, static_cast<int>(std::min<DWORD>(timeoutMs, 0x7FFFFFFF)));
    }

private:
    std::shared_ptr<plat::HallChannel> m_channel;
};

} // namespace

CHallLink::CHallLink(std::unique_ptr<plat::HallChannel> channel, const plat::Key128& hallKey)
    : m_channel(std::move(channel))
    , m_key(hallKey)
{
}

CHallLink::~CHallLink()
{
    // The reader goes first, since it deciphers with the key and may unregister the window itself.
    StopReader();
    UnregisterHallWindow();
    m_key.fill(0);
}

bool CHallLink::IsHallWindow() const
{
    return m_channel != nullptr && m_channel->IsOpen();
}

bool CHallLink::RegisterHallWindow(std::uint32_t hallWindow)
{
    // One number at a time: a second call fails until the first is unregistered.
    if (!IsHallWindow() || m_hallWindow != 0 ||
        !plat::RegisterForeignWindow(hallWindow, std::make_shared<HallWindow>(m_channel)))
        return false;
    m_hallWindow = hallWindow;
    return true;
}

void CHallLink::UnregisterHallWindow()
{
    // The exchange gives the number to one caller, so the reader and the destructor cannot both
    // unregister it.
    if (const std::uint32_t window = m_hallWindow.exchange(0))
        plat::UnregisterForeignWindow(window);
}

bool CHallLink::NotifyHallWindow(std::uint32_t frameWindow, int tableNo)
{
    return PostToHall(WM_HALL_GAMEWND, frameWindow, tableNo);
}

bool CHallLink::PostToHall(std::uint32_t message, std::uint32_t frameWindow, std::int32_t value)
{
    if (!IsHallWindow())
        return false;
    plat::HallPacket p;
    p.message = message;
    p.wParam = frameWindow;
    p.lParam = value;
    return m_channel->Send(p, kSendTimeoutMs);
}

bool CHallLink::SendCopyData(std::uint32_t kind, std::uint32_t wParam,
                             std::vector<std::uint8_t> record)
{
    if (!IsHallWindow())
        return false;
    plat::HallPacket p;
    p.type = plat::HallPacket::Type::CopyData;
    p.message = kind;
    p.wParam = wParam;
    p.record = std::move(record);
    return m_channel->Send(p, kSendTimeoutMs);
}

bool CHallLink::ReportToHall(const GameExitReport& report)
{
    return SendCopyData(report.Kind(), report.window, report.Bytes());
}

bool CHallLink::SendToHall(const HallUrlRequest& request)
{
    if (!IsHallWindow())
        return false;
    // The cipher text has one block more than the record; the hall reads the 544 bytes only.
    std::vector<std::uint8_t> cipher = EncipherHallRecord(m_key, request.Bytes());
    // A short result means enciphering failed. The 544 bytes are 34 whole blocks, so 560 come back
    // and the cut below falls on a block boundary.
    if (cipher.size() < HallUrlRequest::kSize)
        return false;
    cipher.resize(HallUrlRequest::kSize);
    SendCopyData(plat::COPYDATA_OPENURL, request.window, std::move(cipher));
    // True says that the request was enciphered and handed on, whatever the channel made of it.
    return true;
}

std::string CHallLink::RequestSign(std::uint32_t replyWindow, int userId, int timeoutMs)
{
    if (!IsHallWindow())
        return {};
    std::unique_lock lock(m_signMutex);
    // Tokens are a counter that skips 0: a 32-bit value the hall echoes, never an address.
    if (++m_lastToken == 0)
        ++m_lastToken;
    // Entered before the message is posted, so even an immediate reply finds its token. List
    // elements never move, so the reference stays good while other requests are added.
    SignRequest& request = m_signRequests.emplace_back();
    request.token = m_lastToken;
    request.userId = userId;
    lock.unlock();

    if (!PostToHall(WM_HALL_SIGN, replyWindow, static_cast<std::int32_t>(request.token)))
        return {};
    // A held wait: the user-interface thread keeps repainting, and the reply window (which runs
    // during holds) takes the hall's answer meanwhile.
    plat::Event* events[] = {&request.answered};
    // Index 0 is the answered event; any other result counts as no answer. A negative timeout
    // becomes 0 here, as the cast would make it a very long wait.
    if (plat::WaitWithHold(events, static_cast<DWORD>(std::max(timeoutMs, 0))) != 0)
        return {};
    // The answer is written under this lock. It is still empty when the reply named another user.
    lock.lock();
    return request.answer;
}

bool CHallLink::HandleSignReply(std::span<const std::uint8_t> plain)
{
    SignReply reply;
    if (!SignReply::Read(plain, reply))
        return false;
    std::lock_guard lock(m_signMutex);
    for (SignRequest& request : m_signRequests) {
        if (request.token != reply.token)
            continue;
        // A reply for another user still releases the waiting request, without an answer.
        if (reply.userId == request.userId)
            request.answer = reply.signature;
        // Set after the answer is stored, so the woken thread does not read it too early.
        request.answered.Set();
        return true;
    }
    return false;
}

std::size_t CHallLink::PendingSignRequests() const
{
    std::lock_guard lock(m_signMutex);
    return m_signRequests.size();
}

void CHallLink::StartReader(RecordHandler onRecord, std::function<void()> onClosed)
{
    // A reader that ended because the channel closed is still joinable, so a new start needs
    // StopReader first.
    if (m_channel == nullptr || m_reader.joinable())
        return;
    m_stopping = false;
    m_reader = std::thread(
        [this, onRecord = std::move(onRecord), onClosed = std::move(onClosed)]() mutable {
            ReadLoop(std::move(onRecord), std::move(onClosed));
        });
}

void CHallLink::StopReader()
{
    if (!m_reader.joinable())
        return;
    // Set before the interrupt, so that the loop sees it as soon as the receive returns. The
    // handlers must not call this: they run on the reader thread, which cannot join itself.
    m_stopping = true;
    m_channel->Interrupt();
    m_reader.join();
}

void CHallLink::ReadLoop(RecordHandler onRecord, std::function<void()> onClosed)
{
    while (!m_stopping) {
        plat::HallPacket packet;
        switch (m_channel->ReceivePacket(packet, -1)) {
        case plat::HallChannel::Receive::Packet:
            Take(std::move(packet), onRecord);
            break;
        case plat::HallChannel::Receive::Closed:
            // Done before the callback, which therefore finds the hall's window already
            // unregistered.
            UnregisterHallWindow();
            if (onClosed)
                onClosed();
            return;
        default:
            break;
        }
    }
}

bool CHallLink::ReadReady(const RecordHandler& onRecord)
{
    if (m_channel == nullptr)
        return false;
    for (;;) {
        plat::HallPacket packet;
        // A timeout of 0 takes what is there: with two packets waiting, two are handled and the
        // third receive ends the loop with true.
        switch (m_channel->ReceivePacket(packet, 0)) {
        case plat::HallChannel::Receive::Packet:
            Take(std::move(packet), onRecord);
            break;
        case plat::HallChannel::Receive::Dropped:
            break;
        case plat::HallChannel::Receive::Closed:
            UnregisterHallWindow();
            return false;
        default:
            return true;
        }
    }
}

void CHallLink::Take(plat::HallPacket&& packet, const RecordHandler& onRecord)
{
    // The hall sends the client copy-data only; a kind the client does not know is ignored, and
    // a payload that does not decipher to a whole record is dropped before any handler sees it.
    if (packet.type != plat::HallPacket::Type::CopyData)
        return;
    const std::optional<std::size_t> minSize = MinHallRecordSize(packet.message);
    if (!minSize)
        return;
    std::optional<std::vector<std::uint8_t>> plain =
        DecipherHallRecord(m_key, packet.record, *minSize);
    if (!plain)
        return;
    // Handled on the receiving thread and never passed on; a reply with an unknown token is
    // dropped here.
    if (packet.message == plat::COPYDATA_SIGNREPLY) {
        HandleSignReply(*plain);
        return;
    }
    if (onRecord)
        onRecord(HallRecord{packet.message, packet.target, packet.wParam, std::move(*plain)});
}

} // namespace fw
