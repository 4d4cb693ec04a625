// A small client for the stand-in hall: takes the command line and the inherited channel, tells
// the hall its window, takes the room data, asks for a signature, opens a page and reports its end.
// Prints one line per step; exits 0 when every step worked.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>

#include "framework/HallCommandLine.h"
#include "framework/HallLink.h"
#include "framework/Helpers.h"
#include "framework/RoomState.h"
#include "platform/core/DeploymentSettings.h"

int main(int argc, char** argv)
{
    constexpr std::uint32_t kFrame = 0x51;
    fw::HallCommandLine cmd;
    if (!fw::ParseHallCommandLine(fw::JoinArguments(argc, argv), 21211, cmd)) {
        std::printf("child: no hall command line\n");
        return 3;
    }
    plat::DeploymentSettings settings;
    const auto loaded = plat::LoadDeploymentSettings(plat::DeploymentSettingsPath(), settings);
    auto channel = plat::HallChannel::FromEnvironment();
    if (loaded != plat::SettingsResult::Ok || !channel) {
        std::printf("child: no settings or no hall channel\n");
        return 4;
    }
    fw::CHallLink link(std::move(channel), settings.hallKey);
    std::mutex mutex;
    std::condition_variable arrived;
    std::optional<fw::HallRecord> roomData;
    link.StartReader([&](fw::HallRecord&& r) {
        std::lock_guard lock(mutex);
        if (r.kind == plat::COPYDATA_ROOMDATA)
            roomData = std::move(r);
        arrived.notify_all();
    });

    link.NotifyHallWindow(kFrame, cmd.tableNo);
    {
        std::unique_lock lock(mutex);
        if (!arrived.wait_for(lock, std::chrono::seconds(20),
                              [&] { return roomData.has_value(); })) {
            std::printf("child: no room data\n");
            return 5;
        }
    }
    fw::RoomState state;
    state.SetCommandLine(cmd);
    const bool accepted = state.TakeRoomData(roomData->data) == fw::RoomState::TakeResult::Accepted;
    std::printf("child: roomdata %s chair=%d seated=%d hall=%s\n",
                accepted ? "accepted" : "refused", state.GetMyChair(), state.Table().seatedCount,
                fw::GetHallDir().c_str());
    const std::string sign = link.RequestSign(0x52, cmd.userId);
    std::printf("child: sign length=%zu\n", sign.size());
    std::fflush(stdout);
    link.SendToHall(fw::MakeUrlRequest(state, kFrame, "/security/calculate.html", 1));
    link.ReportToHall(fw::MakeExitReport(state, kFrame, 0, 0, 0));
    return accepted && !sign.empty() ? 0 : 6;
}
