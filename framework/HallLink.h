#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "framework/HallPayloads.h"
#include "platform/core/DeploymentSettings.h"
#include "platform/core/Event.h"
#include "platform/core/HallChannel.h"

namespace fw
{

// A copy-data record from the hall, deciphered and at least as long as its kind needs.
struct HallRecord {
    std::uint32_t kind = 0;
    std::uint32_t target = 0; // the client window it was sent to
    std::uint32_t sender = 0; // the hall window that sent it
    std::vector<std::uint8_t> data;
};

// The client's end of the hall contract. Hall traffic is taken only from the channel the hall
// handed down; without one (or once it closed) the hall's window is gone and every message to it
// is a no-op. Sending runs on the user-interface thread. A reader thread takes the hall's records:
// it answers pending sign requests itself, since the user-interface thread is blocked waiting for
// them, and hands every other record to the frame's handler.
class CHallLink
{
public:
    static constexpr int kSendTimeoutMs = 5000;
    static constexpr int kSignTimeoutMs = 6000;

    CHallLink(std::unique_ptr<plat::HallChannel> channel, const plat::Key128& hallKey);
    ~CHallLink();
    CHallLink(const CHallLink&) = delete;
    CHallLink& operator=(const CHallLink&) = delete;

    // True while the hall's window exists.
    bool IsHallWindow() const;
    // Makes the hall's window number (command-line field 4) a window of this process until the
    // channel closes: IsWindow holds for it, and PostMessage and WM_COPYDATA sent to it travel
    // over the channel. False when the number is 0 or taken, or there is no channel.
    bool RegisterHallWindow(std::uint32_t hallWindow);

    // WM_HALL_GAMEWND: the hall answers with the room data.
    bool NotifyHallWindow(std::uint32_t frameWindow, int tableNo);
    // WM_HALL_RELAY and WM_HALL_USERINFO: posted, no answer.
    bool PostToHall(std::uint32_t message, std::uint32_t frameWindow, std::int32_t value);
    // COPYDATA_GAMEEXIT or _DROPPED, plain; wParam is the report's window.
    bool ReportToHall(const GameExitReport& report);
    // COPYDATA_OPENURL: the 544 bytes enciphered; false without sending when the hall is gone.
    bool SendToHall(const HallUrlRequest& request);
    // Asks the hall to sign for userId and waits for the answer; "" when the hall is gone, late
    // or answers for another user. `replyWindow` is where the hall must answer.
    std::string RequestSign(std::uint32_t replyWindow, int userId, int timeoutMs = kSignTimeoutMs);

    using RecordHandler = std::function<void(HallRecord&&)>;
    // Starts the reader. `onRecord` gets every record but the sign replies; `onClosed` runs once
    // when the hall's end goes. Both run on the reader thread.
    void StartReader(RecordHandler onRecord, std::function<void()> onClosed = {});
    void StopReader();
    // The same without a thread of its own, for a loop that polls ChannelFd() beside its queue
    // (the communication thread's): takes every packet there is now. False once the hall's end
    // is gone.
    bool ReadReady(const RecordHandler& onRecord);
    int ChannelFd() const { return m_channel != nullptr ? m_channel->Fd() : -1; }
    // A copy of our end for a child that takes over (a relaunched client); -1 without one.
    int DupChannelForChild() const { return m_channel != nullptr ? m_channel->DupForChild() : -1; }
    // The answer to a sign request (deciphered); false for a short record or an unknown token.
    bool HandleSignReply(std::span<const std::uint8_t> plain);
    // Sign requests made so far; each stays until the link goes, so a late reply finds it.
    std::size_t PendingSignRequests() const;

private:
    // One request of RequestSign: its token, the user, a manual-reset event set by the reply, and
    // the answer, which is written under the lock.
    struct SignRequest {
        std::uint32_t token = 0;
        int userId = 0;
        plat::Event answered{plat::EventReset::Manual};
        std::string answer;
    };

    bool SendCopyData(std::uint32_t kind, std::uint32_t wParam, std::vector<std::uint8_t> record);
    void ReadLoop(RecordHandler onRecord, std::function<void()> onClosed);
    void Take(plat::HallPacket&& packet, const RecordHandler& onRecord);
    void UnregisterHallWindow();

    // Shared with the registered hall window, which may be posted to from any thread.
    std::shared_ptr<plat::HallChannel> m_channel;
    std::atomic<std::uint32_t> m_hallWindow{0};
    plat::Key128 m_key;
    std::thread m_reader;
    std::atomic<bool> m_stopping{false};

    // Guards the sign requests, never held while waiting: the user-interface thread enters a
    // request and waits on its event, the reader answers it.
    mutable std::mutex m_signMutex;
    std::list<SignRequest> m_signRequests;
    std::uint32_t m_lastToken = 0;
};

} // namespace fw
