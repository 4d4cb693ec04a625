#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// ChatMarkup: GBK text in which short tags in angle brackets format the text after them.
//
// The text is cut before every '<'. A run that begins with '<' and holds a '>' is a tag (through
// the first '>') and its text (the rest); any other run is text in the base format, shown whole.
// Formats do not accumulate: every tag describes its run completely, each key taking its default
// when absent. Keys (s= height in twips, c= COLORREF in decimal, f= face, l= link target, e= effect
// letters u/b/i/l/p, z= face picture) count only at their first occurrence in the tag and only
// when that occurrence follows '<', ',' or a space.
//
// The server writes this text, so every byte of it is outside input: numbers saturate, values are
// cut on GBK character boundaries, and nothing here ever reaches an HTML parser.
namespace ctl
{

inline constexpr int kDefaultTagHeight = 180; // twips
inline constexpr int kDefaultHeightCap = 2000;
inline constexpr std::size_t kFaceNameMax = 31;
inline constexpr std::size_t kLinkTargetMax = 255;
// "宋体" in GBK, the face of the control and of every tag without f=.
inline constexpr std::string_view kSongFaceGbk = "\xCB\xCE\xCC\xE5";

struct ChatCharFormat {
    int height = kDefaultTagHeight; // twips
    std::uint32_t colour = 0;       // COLORREF 0x00BBGGRR
    std::string face{kSongFaceGbk}; // GBK, at most kFaceNameMax bytes
    std::string linkTarget;         // GBK, at most kLinkTargetMax bytes
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool link = false;
    bool sign = false; // open the link as a signed address (only with link)

    bool operator==(const ChatCharFormat&) const = default;
};

struct ChatRun {
    // False: base format (the control's own font), true: `format` holds the tag's format.
    bool tagged = false;
    ChatCharFormat format;
    int face = -1;    // face picture put before the text; -1 none
    std::string text; // GBK

    bool operator==(const ChatRun&) const = default;
};

struct ChatMarkupOptions {
    int heightCap = kDefaultHeightCap;
    bool linksEnabled = true;
};

// atoi as the C library reads it (blanks, a sign, digits), but saturating at the int range.
int ReadDecimal(std::string_view text);

// One tag, '<' through '>' inclusive, into a format; `face` gets the z= number or -1.
void ParseChatTag(std::string_view tag, const ChatMarkupOptions& options, ChatCharFormat& format,
                  int& face);

// The runs of a ChatMarkup text in display order; empty runs are dropped.
std::vector<ChatRun> ParseChatMarkup(std::string_view markup, const ChatMarkupOptions& options);

// Web addresses inside plain text, for automatic link detection: byte ranges of "http://",
// "https://" and "www." addresses up to the first blank, control byte, quote or non-ASCII byte.
struct TextRange {
    std::size_t start = 0;
    std::size_t length = 0;
    bool operator==(const TextRange&) const = default;
};
std::vector<TextRange> FindWebAddresses(std::string_view text);

// The link map: displayed text of a linked run (GBK, byte for byte) to its target and sign flag.
// Entries are never removed; a later run with the same text replaces its entry.
class ChatLinkMap
{
public:
    void Store(std::string_view text, const ChatCharFormat& format);
    // The target for `text`; writes the sign flag only when the text is known.
    std::string Lookup(std::string_view text, int& sign) const;
    std::size_t Size() const { return m_entries.size(); }

private:
    struct Entry {
        std::string target;
        int sign = 0;
    };
    std::unordered_map<std::string, Entry> m_entries;
};

} // namespace ctl
