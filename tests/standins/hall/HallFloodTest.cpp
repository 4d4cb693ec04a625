// The stand-in hall against a client that floods it with window messages and reads nothing.
#include <thread>

#include <gtest/gtest.h>

#include "platform/core/HallChannel.h"
#include "platform/core/MessageIds.h"
#include "standins/hall/StandinHall.h"
#include "tests/standins/hall/LogLines.h"

namespace
{

const plat::Key128 kKey = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3};

plat::HallPacket Message(UINT message, std::uint32_t wParam, std::int32_t lParam)
{
    plat::HallPacket p;
    p.message = message;
    p.wParam = wParam;
    p.lParam = lParam;
    return p;
}

// Every room data the hall answers with is queued for the client; the hall goes on reading while
// the client's end is full, keeps a bounded queue and answers again once the client reads.
TEST(StandinHallFlood, KeepsReadingAClientThatFloodsAndReadsNothing)
{
    constexpr int kFlood = 3000;
    LogLines log;
    int peerFd = -1;
    auto hallEnd = plat::HallChannel::CreatePair(peerFd);
    standin::CStandinHall hall(standin::HallOptions{}, kKey,
                               [&](const std::string& l) { log.Add(l); });
    std::thread server([&] { hall.Serve(*hallEnd); });
    plat::HallChannel client(peerFd);

    for (int i = 0; i < kFlood; ++i)
        ASSERT_TRUE(client.Send(Message(WM_HALL_GAMEWND, 0x51, 0), 5000)) << "send " << i;
    ASSERT_TRUE(client.Send(Message(WM_HALL_RELAY, 0x51, 77), 5000));
    EXPECT_NE(log.WaitFor("relay window=81 value=77"), "");
    EXPECT_NE(log.WaitFor("dropped: the client reads nothing"), "");

    int rooms = 0;
    plat::HallPacket got;
    while (client.ReceivePacket(got, 0) == plat::HallChannel::Receive::Packet)
        rooms += got.message == plat::COPYDATA_ROOMDATA;
    EXPECT_GT(rooms, 0);
    EXPECT_LT(rooms, kFlood / 2) << "the hall kept every reply";

    // Read again, the client is answered again.
    ASSERT_TRUE(client.Send(Message(WM_HALL_GAMEWND, 0x51, 0), 5000));
    ASSERT_EQ(client.ReceivePacket(got, 5000), plat::HallChannel::Receive::Packet);
    EXPECT_EQ(got.message, plat::COPYDATA_ROOMDATA);

    client.Close();
    server.join();
    EXPECT_NE(log.WaitFor("client gone"), "");
}

} // namespace
