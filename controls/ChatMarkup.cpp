/*
 * Turns chat text with tags in angle brackets into runs of text with a format, and finds web
 * addresses in plain text. ParseChatMarkup cuts the text at each '<' and hands the tag to
 * ParseChatTag, which looks up each key on its own, so the order of keys does not matter. Each run
 * starts from the default format; nothing carries over from the run before. Text is handled as GBK
 * bytes, so cuts and searches must respect two-byte characters. ChatLinkMap keeps a link's target
 * under its shown text.
 */
#include "controls/ChatMarkup.h"

#include <climits>

#include "platform/core/Text.h"

namespace ctl
{
namespace
{

// Unlike isspace() this does not depend on the locale and accepts negative chars, as GBK bytes are
// where char is signed.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Position of the key's value in the tag, or npos when the key is absent. Only the first
// occurrence counts, and only after '<', ',' or a blank: <l=page?s=1,s=240> has no height.
std::size_t FindKey(std::string_view tag, std::string_view key)
{
    const std::size_t at = tag.find(key);
    if (at == std::string_view::npos || at == 0)
        return std::string_view::npos;
    const char before = tag[at - 1];
    if (before != '<' && before != ',' && before != ' ')
        return std::string_view::npos;
    return at + key.size();
}

// A text value runs to the first ',' after the key, else to the closing '>'.
std::string_view TextValue(std::string_view tag, std::size_t valueAt)
{
    // A value therefore cannot contain a comma: <f=Arial,s=20> gives Arial, and <f=Arial> ends
    // just before the '>'.
    std::size_t end = tag.find(',', valueAt);
    if (end == std::string_view::npos)
        end = tag.size() - 1; // the '>'
    if (end < valueAt)
        return {};
    return tag.substr(valueAt, end - valueAt);
}

// Printable ASCII without blanks, quotes and angle brackets, so a GBK lead byte ends an address as
// well.
bool IsAddressByte(unsigned char c)
{
    return c > 0x20 && c < 0x7F && c != '"' && c != '\'' && c != '<' && c != '>';
}

} // namespace

// Reads as far as the digits go: blanks and one sign may come first, "12,c=5" gives 12, and text
// without digits gives 0. Values out of range stick at INT_MIN or INT_MAX.
int ReadDecimal(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Capped one above INT_MAX, because that is the magnitude of INT_MIN and a negative number
        // still has to reach it.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1; // keeps saturating without overflow
    }
    if (negative)
        return static_cast<int>(-value < INT_MIN ? INT_MIN : -value);
    return static_cast<int>(value > INT_MAX ? INT_MAX : value);
}

void ParseChatTag(std::string_view tag, const ChatMarkupOptions& options, ChatCharFormat& format,
                  int& face)
{
    format = ChatCharFormat{};
    face = -1;
    if (std::size_t at = FindKey(tag, "s="); at != std::string_view::npos) {
        const int height = ReadDecimal(tag.substr(at));
        // A zero or negative height would make the text vanish; it falls back to the default.
        format.height = height <= 0 ? kDefaultTagHeight : height;
        // Comes after the fallback, so a low cap limits the default height too.
        if (format.height > options.heightCap)
            format.height = options.heightCap;
    }
    // The number is decimal and only its low 24 bits are kept, so -1 becomes 0xFFFFFF.
    if (std::size_t at = FindKey(tag, "c="); at != std::string_view::npos)
        format.colour = static_cast<std::uint32_t>(ReadDecimal(tag.substr(at))) & 0x00FFFFFFu;
    if (std::size_t at = FindKey(tag, "f="); at != std::string_view::npos)
        format.face = std::string(plat::CutGbk(TextValue(tag, at), kFaceNameMax));
    if (std::size_t at = FindKey(tag, "l="); at != std::string_view::npos)
        format.linkTarget = std::string(plat::CutGbk(TextValue(tag, at), kLinkTargetMax));
    if (std::size_t at = FindKey(tag, "e="); at != std::string_view::npos) {
        // Held back until all letters are read, since 'p' may come before 'l'.
        bool sign = false;
        for (char c : TextValue(tag, at)) {
            switch (c) {
            case 'u':
                format.underline = true;
                break;
            case 'b':
                format.bold = true;
                break;
            case 'i':
                format.italic = true;
                break;
            case 'l':
                format.link = options.linksEnabled;
                break;
            case 'p':
                sign = true;
                break;
            default:
                break;
            }
        }
        // The sign counts only on a real link, so it is dropped when links are disabled or 'l' is
        // missing.
        format.sign = sign && format.link;
    }
    // Looks at three bytes at most: z=1234 gives 123. Without the key the face stays -1.
    if (std::size_t at = FindKey(tag, "z="); at != std::string_view::npos)
        face = ReadDecimal(tag.substr(at, 3));
}

std::vector<ChatRun> ParseChatMarkup(std::string_view markup, const ChatMarkupOptions& options)
{
    std::vector<ChatRun> runs;
    std::size_t begin = 0;
    while (begin < markup.size()) {
        // The search starts one past the piece's own '<', which also makes each pass move forward.
        std::size_t end = markup.find('<', begin + 1);
        if (end == std::string_view::npos)
            end = markup.size();
        const std::string_view piece = markup.substr(begin, end - begin);
        begin = end;
        if (piece.empty())
            continue;
        ChatRun run;
        // A '<' that finds no '>' before the next '<' is ordinary text and stays visible.
        // "Hi<c=255>you" gives a plain run "Hi" and a tagged run "you".
        const std::size_t close = piece[0] == '<' ? piece.find('>') : std::string_view::npos;
        if (close != std::string_view::npos) {
            run.tagged = true;
            ParseChatTag(piece.substr(0, close + 1), options, run.format, run.face);
            // May be empty: a tag with no text after it still makes a run, which can carry a face.
            run.text = std::string(piece.substr(close + 1));
        } else {
            run.text = std::string(piece);
        }
        runs.push_back(std::move(run));
    }
    return runs;
}

std::vector<TextRange> FindWebAddresses(std::string_view text)
{
    static constexpr std::string_view kStarts[] = {"http://", "https://", "www."};
    std::vector<TextRange> found;
    std::size_t i = 0;
    // Walk by characters: a GBK trail byte may look like 'w' or 'h'.
    while (i < text.size()) {
        // A lead byte takes its trail byte along. If it is the last byte, the position passes the
        // end and the walk stops.
        if (static_cast<unsigned char>(text[i]) >= 0x81) {
            i += 2;
            continue;
        }
        bool starts = false;
        for (std::string_view start : kStarts)
            starts = starts || text.substr(i).starts_with(start);
        if (!starts) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && IsAddressByte(static_cast<unsigned char>(text[end])))
            ++end;
        // Position and length are in bytes, not characters.
        found.push_back({i, end - i});
        i = end;
    }
    return found;
}

// Storing the same text again replaces the entry, so links that look alike share the latest
// target.
void ChatLinkMap::Store(std::string_view text, const ChatCharFormat& format)
{
    m_entries[std::string(text)] = Entry{format.linkTarget, format.sign ? 1 : 0};
}

// For unknown text the result is empty and sign is not written, so the caller must give it a value
// beforehand.
std::string ChatLinkMap::Lookup(std::string_view text, int& sign) const
{
    const auto it = m_entries.find(std::string(text));
    if (it == m_entries.end())
        return {};
    sign = it->second.sign;
    return it->second.target;
}

} // namespace ctl
