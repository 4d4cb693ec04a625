/*
 * Builds the bodies of the requests sent to the server and turns its reply codes into texts for
 * the player. The builders append fields in a fixed order and pad with zeros to the fixed length
 * of the request, so the order of the writes is the layout itself. The reply functions check the
 * length before they read a number and return nullopt when a code has no text or its data is too
 * short. Captions come in as GBK and are converted, because the texts are UTF-8. No state is kept
 * between calls.
 */
#include "framework/GameRequests.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "framework/GameConnection.h"
#include "framework/GameHost.h"
#include "framework/HallRecords.h"
#include "framework/RoomState.h"
#include "platform/core/Text.h"

namespace fw
{
namespace
{

constexpr std::uint32_t kRoundTripCap = 60000;

void WriteMachineId(plat::ByteWriter& out, std::string_view machineId)
{
    out.WriteText(machineId, kMachineIdSize);
}

// Int `index` of a reply, or nothing when the reply is too short for it.
std::optional<int> ReplyInt(std::span<const std::uint8_t> data, std::size_t index)
{
    // Number 1, for example, needs 8 bytes; the test comes before the read, so a short or empty
    // reply is never read past its end.
    if (data.size() < (index + 1) * 4)
        return std::nullopt;
    return static_cast<int>(plat::GetU32LE(data.data() + index * 4));
}

template <typename... Args> std::string Format(const char* format, Args... args)
{
    // Texts are cut at 511 bytes plus the terminator. The arguments go through C varargs, so
    // strings must be passed as c_str() and each type must match its placeholder.
    char text[512];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// Codes that save and take answer alike.
std::optional<std::string> TransferCommonText(int code, const std::string& caption)
{
    // The caption must already be UTF-8 here. Both callers come here from their default case, so
    // nullopt means that neither they nor this function have a text for the code.
    switch (code) {
    case RC_SAVE_FORBIDDEN:
        return Format("系统禁止在【%s】里存放银子。", caption.c_str());
    case RC_GAME_READY_NO_TRANSFER:
        return "已经准备的游戏不能划帐。";
    case RC_GAME_PLAYING_NO_TRANSFER:
        return "正在玩的游戏不能划帐。";
    default:
        return std::nullopt;
    }
}

} // namespace

void GameRequestHeader::Write(plat::ByteWriter& out) const
{
    // These four numbers take 16 bytes; the sizes worked out in the builders below count on that.
    out.WriteI32(userId);
    out.WriteI32(roomId);
    out.WriteI32(tableNo);
    out.WriteI32(chair);
}

void EnterInfo::Write(std::span<std::uint8_t, kSize> out) const
{
    std::vector<std::uint8_t> bytes;
    plat::ByteWriter w(bytes);
    for (const std::int32_t v : {userId, flags, gameNumber, roomId, tableNo, chair})
        w.WriteI32(v);
    WriteMachineId(w, machineId);
    w.WriteI32(lookOn);
    w.WriteZeros(12);
    w.WriteI32(enterParam);
    w.WriteZeros(12);
    w.WriteI32(roomValue);
    // Pads to exactly kSize, so the copy fills the caller's block completely. The fields above
    // must not grow beyond kSize, as the unsigned subtraction would wrap round; the same holds for
    // the other padded bodies.
    w.WriteZeros(kSize - bytes.size());
    std::copy(bytes.begin(), bytes.end(), out.begin());
}

std::vector<std::uint8_t> BuildHeaderOnlyBody(const GameRequestHeader& own)
{
    std::vector<std::uint8_t> body;
    plat::ByteWriter out(body);
    own.Write(out);
    // 16 bytes of header and 16 of zeros make a body of 32.
    out.WriteZeros(16);
    return body;
}

std::vector<std::uint8_t> BuildLeaveBody(const GameRequestHeader& own, int userId, int chair,
                                         std::string_view machineId)
{
    std::vector<std::uint8_t> body;
    plat::ByteWriter out(body);
    out.WriteI32(userId);
    out.WriteI32(own.roomId);
    out.WriteI32(own.tableNo);
    out.WriteI32(chair);
    // The first four numbers describe the user the request is about, who need not be the sender.
    // The flag is 1 when they differ: with own user 5 and userId 7 it is 1, with 5 and 5 it is 0.
    // The sender's own table, chair and user follow in either case.
    out.WriteI32(userId != own.userId ? 1 : 0);
    out.WriteI32(own.tableNo);
    out.WriteI32(own.chair);
    out.WriteI32(own.userId);
    WriteMachineId(out, machineId);
    out.WriteZeros(96 - body.size());
    return body;
}

std::vector<std::uint8_t> BuildCallBody(const GameRequestHeader& own, int userId, int chair)
{
    std::vector<std::uint8_t> body;
    plat::ByteWriter out(body);
    own.Write(out);
    out.WriteI32(userId);
    out.WriteI32(chair);
    // Header, user and chair take 24 bytes, so 16 zeros follow. The player view builds the same
    // layout for its chat line, so a change here has to be made there too.
    out.WriteZeros(40 - body.size());
    return body;
}

std::vector<std::uint8_t> BuildValueBody(const GameRequestHeader& own, int value)
{
    std::vector<std::uint8_t> body;
    plat::ByteWriter out(body);
    own.Write(out);
    out.WriteI32(value);
    out.WriteZeros(36 - body.size());
    return body;
}

std::vector<std::uint8_t> BuildChatBody(const GameRequestHeader& own, std::string_view machineId,
                                        std::string_view gbkText)
{
    std::vector<std::uint8_t> body;
    plat::ByteWriter out(body);
    own.Write(out);
    WriteMachineId(out, machineId);
    // The text is cut to kChatTextMax first and then written into a field that takes up whatever
    // remains of the 128 bytes after the header and machine id.
    out.WriteText(plat::CutGbk(gbkText, kChatTextMax), 128 - body.size());
    return body;
}

std::vector<std::uint8_t> BuildStatisticsBody(int userId, std::uint32_t total, std::uint32_t count,
                                              std::uint32_t maximum)
{
    // No samples give zeros, which also avoids dividing by zero. Otherwise the average is a whole
    // number, so a total of 1000 over 3 becomes 333, and both figures are capped at 60000.
    const std::uint32_t average = count == 0 ? 0 : std::min(total / count, kRoundTripCap);
    const std::uint32_t longest = count == 0 ? 0 : std::min(maximum, kRoundTripCap);
    std::vector<std::uint8_t> body;
    plat::ByteWriter out(body);
    out.WriteI32(userId);
    out.WriteU32(average);
    out.WriteU32(longest);
    out.WriteU32(0);
    return body;
}

std::vector<std::uint8_t> BuildCofferQueryBody(int userId, int gameNumber,
                                               std::string_view machineId)
{
    std::vector<std::uint8_t> body;
    plat::ByteWriter out(body);
    out.WriteI32(userId);
    out.WriteI32(gameNumber);
    out.WriteI32(0);
    WriteMachineId(out, machineId);
    out.WriteZeros(76 - body.size());
    return body;
}

std::vector<std::uint8_t> BuildTransferBody(const TransferRequest& r)
{
    std::vector<std::uint8_t> body;
    plat::ByteWriter out(body);
    for (const std::int32_t v :
         {r.userId, r.gameNumber, r.roomId, r.tableNo, r.chair, r.amount, r.answer})
        out.WriteI32(v);
    // The seven numbers take 28 bytes; 20 zeros bring the machine id to offset 48, and the carried
    // silver follows directly behind it.
    out.WriteZeros(48 - body.size());
    WriteMachineId(out, r.machineId);
    out.WriteI32(r.carried);
    out.WriteZeros(TransferRequest::kSize - body.size());
    return body;
}

VersionVerdict CompareVersions(int clientMajor, int clientMinor, int serverMajor, int serverMinor)
{
    // The minor numbers count only when the majors are equal. Client 3.9 against server 4.0 is too
    // old, 4.0 against 4.1 is merely outdated, and a client ahead in either number means that the
    // server is still being updated.
    if (clientMajor < serverMajor)
        return VersionVerdict::ClientTooOld;
    if (clientMajor > serverMajor)
        return VersionVerdict::ServerUpdating;
    if (clientMinor < serverMinor)
        return VersionVerdict::ClientOutdated;
    if (clientMinor > serverMinor)
        return VersionVerdict::ServerUpdating;
    return VersionVerdict::Same;
}

const char* VersionText(VersionVerdict verdict)
{
    switch (verdict) {
    case VersionVerdict::ClientTooOld:
        return "您的游戏程序太旧了,必须下载新的程序才能玩游戏。";
    case VersionVerdict::ClientOutdated:
        return "您的游戏程序需要更新。";
    case VersionVerdict::ServerUpdating:
        return "服务正在更新中，请稍候再试。";
    case VersionVerdict::Same:
        break;
    }
    // Equal versions need no message, so the text is empty but never null.
    return "";
}

bool ReadVersionReply(std::span<const std::uint8_t> data, int& major, int& minor)
{
    // The full 28 bytes are required although only the first 8 are read; this test is what allows
    // the two dereferences below. On false, major and minor keep their old values.
    if (data.size() < 28)
        return false;
    major = *ReplyInt(data, 0);
    minor = *ReplyInt(data, 1);
    return true;
}

std::optional<std::string> SaveReplyText(int code, std::span<const std::uint8_t> data,
                                         std::string_view gbkCaption)
{
    const std::string caption = plat::GbkToUtf8(gbkCaption);
    // Read ahead for the three codes that put a number into their text; for the others a missing
    // number doesn't matter.
    const std::optional<int> first = ReplyInt(data, 0);
    switch (code) {
    case RC_SILVER_SHORT:
        return "您的划帐数额超过现在拥有的金额。";
    case RC_GIFT_MIN_GAMES:
        if (!first)
            return std::nullopt;
        return Format("很抱歉，由于您在初次进入游戏房间时获赠了银两，\r\n请您至少玩 %d "
                      "局才能转出。",
                      *first);
    case RC_GIFT_MIN_MINUTES:
        if (!first)
            return std::nullopt;
        return Format("很抱歉，由于您在初次进入游戏房间时获赠了银两，\r\n请您至少玩 %d "
                      "分钟才能转出。",
                      *first);
    case RC_BELOW_ROOM_MIN:
        if (!first)
            return std::nullopt;
        return Format("低于房间最低银子限制【%d两】。", *first);
    default:
        return TransferCommonText(code, caption);
    }
}

std::optional<std::string> TakeReplyText(int code, std::span<const std::uint8_t> data,
                                         std::string_view gbkCaption)
{
    const std::string caption = plat::GbkToUtf8(gbkCaption);
    switch (code) {
    case RC_SUCCESS:
        return "银子已经成功划入您指定的游戏。";
    case RC_WRONG_ANSWER:
        return "保护密码计算结果错误。";
    // The same code has another meaning when saving, where the amount exceeds what the player has;
    // that is why it isn't among the common texts.
    case RC_SILVER_SHORT:
        return "您的保险箱里的银子不够。";
    case RC_ANSWER_LOCKED:
        return "由于您连续的保护密码计算结果错误,系统禁止您在这段时间内取银子。";
    case RC_DAILY_LIMIT: {
        const std::optional<int> used = ReplyInt(data, 0);
        const std::optional<int> limit = ReplyInt(data, 1);
        if (!used || !limit)
            return std::nullopt;
        // Widened before subtracting so that extreme values can't overflow an int. A limit of 1000
        // with 400 used leaves 600; with 1000 used, 0 is left and the text says that the limit is
        // reached.
        const long long left = static_cast<long long>(*limit) - *used;
        if (left < 1)
            return Format(
                "系统限定每日划入【%s】不能超过%d两，\r\n今天您已经超限，到明天才能划银。",
                caption.c_str(), *limit);
        return Format("系统限定每日划入【%s】不能超过%d两，\r\n今天您最多还可以划入%lld两。",
                      caption.c_str(), *limit, left);
    }
    case RC_ABOVE_ROOM_MAX: {
        const std::optional<int> first = ReplyInt(data, 0);
        if (!first)
            return std::nullopt;
        return Format("高于房间最高银子限制【%d两】。", *first);
    }
    default:
        return TransferCommonText(code, caption);
    }
}

std::optional<std::string> AskLeaveText(int code, std::span<const std::uint8_t> data)
{
    if (code == RC_MUST_PLAY_ON)
        return "生命不息，战斗不止，请继续游戏。\r\n("
               "如果有玩家长时间不活动，请您等待2分钟后再退出)";
    if (code == RC_RANDOM_SEAT_WAIT) {
        const std::optional<int> seconds = ReplyInt(data, 0);
        // The waiting time is the first number of the reply; without it there is no text, as for
        // any code not handled here.
        if (!seconds)
            return std::nullopt;
        return Format("系统已经为您分配了随机桌位，\r\n\r\n必须再等 %d 秒钟才能离开。", *seconds);
    }
    return std::nullopt;
}

} // namespace fw
