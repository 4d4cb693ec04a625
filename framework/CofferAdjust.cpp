/*
 * Brings the carried silver to a target with a single request: a surplus is saved, a shortage is
 * taken. A take first queries the protection and may need the user's answer, which then travels
 * with the request. Each request is framed the same way: status shown, call made, status hidden,
 * short pause, and then the next prompt or request. The prompts object does all the talking to the
 * user, so this code needs no window.
 */
#include "framework/CofferAdjust.h"

#include <array>
#include <cstdint>

#include "framework/GameCodes.h"
#include "framework/GameConnection.h"
#include "platform/core/ByteIo.h"
#include "platform/core/Text.h"

namespace fw
{
namespace
{

constexpr int kPauseMs = 100;

std::string Done(const char* what, long long amount, const std::string& captionGbk, int target)
{
    // Only the caption needs converting, as the rest is UTF-8. The silver reported is the
    // requested target, not a balance read back from the server.
    return std::string("设定成功。\r\n\r\n(") + what + std::to_string(amount) + " 两，\r\n" +
           plat::GbkToUtf8(captionGbk) + "当前有银子 " + std::to_string(target) + " 两)";
}

} // namespace

AdjustResult AdjustSilverTo(CGameConnection& connection, CofferPrompts& prompts, int carried,
                            int target, const std::string& captionGbk)
{
    if (carried == target) {
        prompts.Message("当前银子等于设定值。");
        return AdjustResult::Equal;
    }
    // The difference of two ints may not fit one; the server takes one int at a time.
    const long long difference = static_cast<long long>(carried) - target;
    // The lower bound leaves out INT32_MIN because its negation below would not fit an int.
    // Carrying 2000000000 with a target of -2000000000 gives 4000000000 and is refused.
    if (difference > INT32_MAX || difference < -static_cast<long long>(INT32_MAX)) {
        prompts.Message("操作失败！");
        return AdjustResult::Failed;
    }
    std::string error;
    if (difference > 0) {
        const int d = static_cast<int>(difference);
        prompts.ShowStatus("正在存银子，请您稍候......", true);
        const BOOL saved = connection.SaveSilver(error, d);
        prompts.ShowStatus({}, false);
        prompts.Pause(kPauseMs);
        prompts.Message(saved ? Done("已经存入保险箱 ", d, captionGbk, target) : error);
        return saved ? AdjustResult::Saved : AdjustResult::Failed;
    }
    // Carrying 300 with a target of 1000 gives a difference of -700, so 700 are taken.
    const int d = static_cast<int>(-difference);
    prompts.ShowStatus("正在查询保护密码，请稍等......", true);
    std::array<std::uint8_t, 24> challenge{};
    int code = 0;
    const BOOL asked = connection.QueryProtection(error, challenge, code);
    prompts.ShowStatus({}, false);
    prompts.Pause(kPauseMs);
    int answer = 0;
    if (asked) {
        // The challenge shown to the user is the little-endian integer at bytes 4 to 7 of the
        // reply.
        if (!prompts.AskAnswer(static_cast<std::int32_t>(plat::GetU32LE(challenge.data() + 4)),
                               answer))
            return AdjustResult::Cancelled;
    } else if (code != RC_NO_PROTECT_PWD) {
        // An account without a protection password is no failure: it skips this branch and the
        // take goes out with answer 0.
        prompts.Message(error);
        return AdjustResult::Failed;
    }
    prompts.ShowStatus("正在取银子，请您稍等......", true);
    const BOOL taken = connection.TakeSilver(error, d, answer);
    prompts.ShowStatus({}, false);
    prompts.Pause(kPauseMs);
    prompts.Message(taken ? Done("已经从保险箱中取出 ", d, captionGbk, target) : error);
    return taken ? AdjustResult::Taken : AdjustResult::Failed;
}

} // namespace fw
