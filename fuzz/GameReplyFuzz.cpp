// Reply data as the client's request readers take them, under every code they interpret.
#include <cstddef>
#include <cstdint>
#include <span>

#include "framework/GameConnection.h"
#include "framework/GameRequests.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    constexpr int kCodes[] = {
        RC_SUCCESS,          RC_WRONG_ANSWER,   RC_SILVER_SHORT,           RC_ANSWER_LOCKED,
        RC_SAVE_FORBIDDEN,   RC_GIFT_MIN_GAMES, RC_GIFT_MIN_MINUTES,       RC_DAILY_LIMIT,
        RC_RANDOM_SEAT_WAIT, RC_MUST_PLAY_ON,   RC_GAME_READY_NO_TRANSFER, RC_BELOW_ROOM_MIN,
        RC_ABOVE_ROOM_MAX};
    // The caption is outside text too: take it from the front of the input.
    const std::string_view caption(reinterpret_cast<const char*>(data), size < 40 ? size : 40);
    for (const int code : kCodes) {
        fw::SaveReplyText(code, bytes, caption);
        fw::TakeReplyText(code, bytes, caption);
        fw::AskLeaveText(code, bytes);
    }
    int major = 0;
    int minor = 0;
    if (fw::ReadVersionReply(bytes, major, minor))
        fw::CompareVersions(4, 1, major, minor);
    return 0;
}
