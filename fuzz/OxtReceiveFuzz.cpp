// Feeds arbitrary bytes through a connection's receive path, in two reads split where the first
// byte says, with a reply expected for message id 1, and checks every delivered message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "net/OxtPeer.h"
#include "net/OxtSocket.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/Payload.h"

namespace
{

// Feeds a socket directly in two parts, then drains this thread's message queue and checks each
// notification found there. The queue is set up before the socket opens for this thread, and it is
// emptied in full so that no message carries over into the next input.
constexpr std::string_view kFuzzKey = "receive-path-key";

class FeedSocket : public COxtSocket
{
public:
    FeedSocket()
        : COxtSocket({reinterpret_cast<const std::uint8_t*>(kFuzzKey.data()), kFuzzKey.size()}, 128,
                     OXT_FLAG_AES, 0, true, 4000)
    {
        plat::EnsureMessageQueue();
        OpenForFeed(0, GetCurrentThreadId());
        SetExpectedReply(1, *GetFirstPeer());
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    // The modulus is one above the byte count, so either part may be empty: with 10 bytes, a first
    // byte of 10 leaves the second part empty and 11 leaves the first empty.
    const std::size_t split = bytes.empty() ? 0 : data[0] % (bytes.size() + 1);
    {
        FeedSocket socket;
        socket.Feed(bytes.first(split));
        socket.Feed(bytes.subspan(split));
    }
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_OXT_NOTIFY) {
            const auto* message = plat::FromParam<OxtMessage>(msg.lParam);
            // A body must be present exactly when the length is not zero; negative lengths are
            // caught before the cast to an unsigned size.
            if (message->bodyLength < 0 || (message->bodyLength == 0) != !message->body ||
                static_cast<std::size_t>(message->bodyLength) > kOxtMaxMessageSize)
                std::abort();
            OxtFreeNotify(msg.wParam, msg.lParam);
        } else {
            plat::DiscardMessage(msg);
        }
    }
    return 0;
}
