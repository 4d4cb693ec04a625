// Server notifications as the frame hands them on: the first byte picks one of the framework's
// ids, the rest is the body, of whatever length.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "framework/GameNotify.h"
#include "tests/framework/RecordingNotifyHost.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // One index past the framework's ids stands for an id of the game's own.
    const auto ids = CGameNotify::MinimumLengths();
    const std::size_t pick = (data[0] & 0x3F) % (ids.size() + 1);
    const int id = pick < ids.size() ? ids[pick].id : 221170;
    // An exact-size copy, so that a read past the body is caught.
    const std::size_t length = size - 1;
    auto body = std::make_unique<std::uint8_t[]>(length > 0 ? length : 1);
    std::copy(data + 1, data + size, body.get());

    RecordingNotifyHost host((data[0] & 0x80) != 0 ? 1 : 0, 0);
    host.running = (data[0] & 0x40) != 0 ? 1000 : 0;
    CGameNotify notify;
    notify.SetHost(&host);
    notify.OnNotify(id, length > 0 ? body.get() : nullptr, length);
    return 0;
}
