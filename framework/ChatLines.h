#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The chat pane's own lines, as ChatMarkup in GBK, and the small rules of its input. Names come
// from outside: they lose '<' and '>' before they go into a line, so they can never open a tag of
// their own. A player's chat text and the server's texts keep their tags (faces travel that way).
namespace fw
{

class RoomState;
struct PlayerRecord;

namespace chat
{

constexpr std::uint32_t kWelcomeColour = 10715996;
constexpr std::uint32_t kLookerOnColour = 2906200;
constexpr std::uint32_t kSpeechColour = 8421440;
constexpr std::uint32_t kCallColour = 32768;
constexpr std::uint32_t kTableColour = 255;
constexpr std::uint32_t kAmuletColour = 15114240;
constexpr std::size_t kInputMax = 61; // bytes the server takes of one line

// The text with every '<' and '>' left out (GBK trail bytes are never taken for them).
std::string Plain(std::string_view gbk);
// The typed line as it is sent: cut to 61 bytes on a character boundary.
std::string CutInput(std::string_view gbk);

std::string WelcomeLine(std::string_view roomName, std::string_view placeName, int tableNo);
std::string LookerOnEnterLine(std::string_view name);
std::string LookerOnLeaveLine(std::string_view name);
std::string EchoLine(std::string_view typed);
// What a face sends, and its local line.
std::string FaceText(int faceId);
std::string FaceEchoLine(int faceId);
std::string RandomSeatedLine(int tableNo);
std::string TableChangedLine(int tableNo);

// The lines of the server's bodies; nullopt where nothing is shown. Bodies are at least as long
// as their notification's minimum; fields past the end read as zero or empty.
std::optional<std::string> PlayerChatLine(std::span<const std::uint8_t> body,
                                          const RoomState& room);
std::optional<std::string> ServerTextLine(std::span<const std::uint8_t> body,
                                          const RoomState& room);
std::optional<std::string> CallLine(std::span<const std::uint8_t> body, const RoomState& room);
std::optional<std::string> EnterTableLine(const PlayerRecord& record, const RoomState& room);
std::optional<std::string> LeaveTableLine(const PlayerRecord& record, const RoomState& room);
// Every member's line, in chair order; "" when none.
std::string AmuletLines(std::span<const std::uint8_t> body, const RoomState& room);
std::string CofferLines(std::span<const std::uint8_t> body, const RoomState& room);

// What a clicked link opens: the target trimmed, an http or https address with a host, or one
// behind the hall's "voknew:" or "vokold:" scheme; nullopt for anything else.
std::optional<std::string> OpenableChatLink(std::string_view target);

// The send guard: a line or a face goes only when nothing was sent yet or 2 s have passed.
class SendGuard
{
public:
    static constexpr std::uint32_t kGapMs = 2000;

    bool MaySend(std::uint32_t now) const { return m_last == 0 || now - m_last >= kGapMs; }
    void Sent(std::uint32_t now) { m_last = now; }
    std::uint32_t LastSent() const { return m_last; }

private:
    std::uint32_t m_last = 0;
};

} // namespace chat
} // namespace fw
