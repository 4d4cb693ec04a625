// The game's notifications as the frame hands them to its dispatcher: the first byte picks one of
// the game's ids, the rest is the body, of whatever length. The deal state takes the same bytes as
// a snapshot.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "client/GameState.h"
#include "client/ServerNotify.h"
#include "tests/client/RecordingClient.h"
#include "tests/framework/RecordingNotifyHost.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static constexpr int kIds[] = {201160, 211040, 211080, 211090, 221050, 221160,
                                   221170, 221175, 221200, 225100, 225105, 225110,
                                   400006, 400007, 401000, 211000};
    if (size == 0)
        return 0;
    const int id = kIds[data[0] % std::size(kIds)];
    // An exact-size copy, so that a read past the body is caught.
    const std::size_t length = size - 1;
    auto body = std::make_unique<std::uint8_t[]>(length > 0 ? length : 1);
    std::copy(data + 1, data + size, body.get());

    RecordingNotifyHost framework;
    clienttest::RecordingClient client;
    client.withChat = (data[0] & 0x80) != 0;
    CGameState state;
    state.SetHost(&client);
    CServerNotify notify;
    notify.SetHost(&framework);
    notify.SetClient(&client, &state);
    notify.OnNotify(id, length > 0 ? body.get() : nullptr, length);
    state.TakeSnapshot(std::span(body.get(), length));
    return 0;
}
