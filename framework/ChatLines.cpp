#include "framework/ChatLines.h"

#include <initializer_list>

#include <strings.h>

#include "framework/HallRecords.h"
#include "framework/Helpers.h"
#include "framework/LinkPolicy.h"
#include "framework/NotifyTargets.h"
#include "framework/RoomState.h"
#include "platform/core/ByteIo.h"
#include "platform/core/Text.h"

namespace fw::chat
{
namespace
{

constexpr std::size_t kTextMax = 1024;

// A field that does not lie wholly inside the body reads as 0, so the callers can ask for any
// offset without checking the length first.
std::int32_t I32(std::span<const std::uint8_t> body, std::size_t offset)
{
    return offset + 4 <= body.size()
               ? static_cast<std::int32_t>(plat::GetU32LE(body.data() + offset))
               : 0;
}

// A line from a UTF-8 pattern: each "%s" or "%d" takes the next value, already GBK text.
// Values never pass through printf, so a '%' in a name stays a '%'.
std::string Line(std::string_view pattern, std::initializer_list<std::string> values)
{
    // Only the pattern is converted; the values are GBK already and must not be converted again.
    const std::string gbk = plat::Utf8ToGbk(pattern);
    std::string out;
    auto next = values.begin();
    for (std::size_t i = 0; i < gbk.size(); ++i) {
        // '%' is 0x25, below the 0x40 where GBK trail bytes start, so a match never splits a
        // character. Once the values run out, further placeholders are copied as they stand.
        if (gbk[i] == '%' && i + 1 < gbk.size() && (gbk[i + 1] == 's' || gbk[i + 1] == 'd') &&
            next != values.end()) {
            out += *next++;
            ++i;
            continue;
        }
        out += gbk[i];
    }
    return out;
}

std::string D(long long n)
{
    return std::to_string(n);
}

std::string NameOf(const RoomState& room, int userId)
{
    return Plain(room.GetPlayerName(userId));
}

// The room's name for the user wins; the record's own name serves only when the room gives none.
std::string NameOf(const RoomState& room, const PlayerRecord& record)
{
    std::string name = NameOf(room, record.userId);
    return name.empty() ? Plain(plat::FieldText(record.name, sizeof record.name)) : name;
}

} // namespace

std::string Plain(std::string_view gbk)
{
    std::string out;
    out.reserve(gbk.size());
    for (std::size_t i = 0; i < gbk.size(); ++i) {
        const auto c = static_cast<unsigned char>(gbk[i]);
        const auto trail = i + 1 < gbk.size() ? static_cast<unsigned char>(gbk[i + 1]) : 0;
        // A valid pair is copied whole. '<' and '>' lie below 0x40 and cannot be trail bytes: for
        // 0x81 followed by '<', the 0x81 is copied alone and the '<' is dropped on the next pass.
        if (c >= 0x81 && c <= 0xFE && trail >= 0x40 && trail <= 0xFE && trail != 0x7F) {
            out += gbk.substr(i, 2);
            ++i;
        } else if (c != '<' && c != '>') {
            out += gbk[i];
        }
    }
    return out;
}

std::string CutInput(std::string_view gbk)
{
    return std::string(plat::CutGbk(gbk, kInputMax));
}

std::string WelcomeLine(std::string_view roomName, std::string_view placeName, int tableNo)
{
    // Table numbers count from 0 inside and from 1 on screen, so table 0 is shown as 1. Adding 1LL
    // keeps the largest int from overflowing.
    return Line(" 欢迎来到<s=180,c=%d,e=b>%s\r\n<> 您的位置：%s 第%d桌\r\n",
                {D(kWelcomeColour), Plain(roomName), Plain(placeName), D(tableNo + 1LL)});
}

std::string LookerOnEnterLine(std::string_view name)
{
    return Line(" <c=%d>%s进入旁观 \r\n", {D(kLookerOnColour), Plain(name)});
}

std::string LookerOnLeaveLine(std::string_view name)
{
    return Line(" <c=%d>%s退出旁观 \r\n", {D(kLookerOnColour), Plain(name)});
}

std::string EchoLine(std::string_view typed)
{
    // The typed text goes in with its tags; the closing <> ends the speech colour before the line
    // break.
    return Line(" 我说：%s%s<>\r\n", {"<c=" + D(kSpeechColour) + ">", std::string(typed)});
}

std::string FaceText(int faceId)
{
    return "<><z=" + D(faceId) + ">";
}

std::string FaceEchoLine(int faceId)
{
    return Line(" 我说：%s\r\n", {FaceText(faceId)});
}

std::string RandomSeatedLine(int tableNo)
{
    return Line(" <c=255>您已经被随机分配到第%d桌\r\n", {D(tableNo + 1LL)});
}

std::string TableChangedLine(int tableNo)
{
    return Line(" <c=255>您已经被换到第%d桌\r\n", {D(tableNo + 1LL)});
}

std::optional<std::string> PlayerChatLine(std::span<const std::uint8_t> body, const RoomState& room)
{
    const std::string name = NameOf(room, I32(body, 0));
    if (name.empty())
        return std::nullopt;
    return Line(" %s说：%s%s\r\n",
                {name, "<c=" + D(kSpeechColour) + ">", NotifyText(body, 48, kTextMax)});
}

std::optional<std::string> ServerTextLine(std::span<const std::uint8_t> body, const RoomState& room)
{
    // The server's own markup stays: the display's one bounded parser reads it.
    const std::string text = NotifyText(body, 36, kTextMax);
    switch (I32(body, 8)) {
    case 2:
        return text;
    case 8: {
        const int user = I32(body, 0);
        const std::string name =
            user == room.GetUserId() ? plat::Utf8ToGbk("我") : NameOf(room, user);
        if (name.empty())
            return std::nullopt;
        return Line(" %s说：%s", {name, text});
    }
    default:
        return std::nullopt;
    }
}

std::optional<std::string> CallLine(std::span<const std::uint8_t> body, const RoomState& room)
{
    // The caller is at offset 0 and the one called at 16. A name the room does not know leaves its
    // place empty, but the line is still returned.
    return Line(" %s呼叫 <c=%d>%s\r\n",
                {NameOf(room, I32(body, 0)), D(kCallColour), NameOf(room, I32(body, 16))});
}

std::optional<std::string> EnterTableLine(const PlayerRecord& record, const RoomState& room)
{
    return Line(" <c=%d>%s进入第%d桌 \r\n",
                {D(kTableColour), NameOf(room, record), D(record.tableNo + 1LL)});
}

std::optional<std::string> LeaveTableLine(const PlayerRecord& record, const RoomState& room)
{
    // The user's own departure is worded as an address, without a name lookup.
    const std::string name =
        record.userId == room.GetUserId() ? plat::Utf8ToGbk("您") : NameOf(room, record);
    return Line(" <c=%d>%s离开第%d桌 \r\n", {D(kTableColour), name, D(record.tableNo + 1LL)});
}

std::string AmuletLines(std::span<const std::uint8_t> body, const RoomState& room)
{
    std::string out;
    // Bit 0 of the first field switches the whole report on.
    if (body.size() < 4 || (I32(body, 0) & 1) == 0)
        return out;
    for (std::size_t i = 0; i < 8; ++i) {
        // Two arrays of eight lie one after the other, users from offset 4 and points from 36:
        // entry 2 has its user at 12 and its points at 44.
        const int user = I32(body, 4 + 4 * i);
        const int points = I32(body, 36 + 4 * i);
        if (points <= 0 || !room.IsMemberPlayer(user))
            continue;
        out += Line(
            " <c=%d>%s<>发动<c=%d>会员积分护身符<>技能，补回<c=%d>%d<>分\r\n",
            {D(kAmuletColour), NameOf(room, user), D(kAmuletColour), D(kTableColour), D(points)});
    }
    return out;
}

std::string CofferLines(std::span<const std::uint8_t> body, const RoomState& room)
{
    std::string out;
    const std::string name = NameOf(room, I32(body, 0));
    const std::string amount = D(I32(body, 12));
    const std::string carried = D(I32(body, 16));
    switch (I32(body, 8)) {
    case 1:
        out =
            Line("【保险箱】<c=255>%s<>从保险箱中取出<c=255>%d<>两银子, 现有<c=255>%d<>两银子 \r\n",
                 {name, amount, carried});
        break;
    case 2:
        out = Line("【保险箱】<c=255>%s<>存入<c=255>%d<>两银子到保险箱, 现有<c=255>%d<>两银子 \r\n",
                   {name, amount, carried});
        break;
    default:
        break;
    }
    // This line does not depend on the action above: it follows a save or a take and also stands
    // alone after an unknown action. A body that ends before offset 20 gives 0 and no line.
    if (const int base = I32(body, 20); base > 0)
        out += Line("【保险箱】当前基础银为<c=255>%d<>两 \r\n", {D(base)});
    return out;
}

std::optional<std::string> OpenableChatLink(std::string_view target)
{
    std::string url(target);
    TrimSpaces(url);
    for (const char* scheme : {"voknew:", "vokold:"}) {
        const std::size_t n = std::char_traits<char>::length(scheme);
        if (url.size() >= n && strncasecmp(url.c_str(), scheme, n) == 0) {
            url.erase(0, n);
            // One prefix at most is removed, in any letter case. What remains is both the string
            // checked and the string returned.
            break;
        }
    }
    if (!IsOpenableUrl(url))
        return std::nullopt;
    return url;
}

} // namespace fw::chat
