#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The coffer dialogs' decisions, apart from their windows: typed amounts and answers, the
// remembered amounts of the save and take boxes, and where the protection challenge's glyphs go.
namespace fw
{

inline constexpr char kDepositSection[] = "DEPOSIT";
inline constexpr char kSaveHistoryKey[] = "Save";
inline constexpr char kTakeHistoryKey[] = "Take";

// The C integer reading of a typed text (blanks, a sign, digits up to the first other character),
// refused (nullopt) when there are no digits or the value leaves the 32-bit range.
std::optional<int> ParseTypedInt(std::string_view text);
// A typed amount of silver: 1 or more, else 0 (refused with "请输入银子数额。").
int ParseCofferAmount(std::string_view text);
// The typed protection answer; a text that is no 32-bit number answers 0, which the server refuses.
int ParseProtectAnswer(std::string_view text);

// The remembered amounts of one box, oldest first, stored as "500|1000|" under its key.
class AmountHistory
{
public:
    static constexpr std::size_t kMaxEntries = 16;
    static constexpr std::size_t kMaxValue = 1023; // characters read from the INI value
    static constexpr std::size_t kMaxParts = 100;

    static AmountHistory Parse(std::string_view value);
    static AmountHistory Load(const std::string& iniPath, std::string_view key);

    // Adds a new amount (0 and known amounts change nothing), dropping the oldest beyond 16;
    // true when the list changed and is to be stored.
    bool Remember(int amount);
    std::string Format() const;
    bool Store(const std::string& iniPath, std::string_view key) const;
    const std::vector<int>& Amounts() const { return m_amounts; }

private:
    std::vector<int> m_amounts;
};

// The challenge's eight digits, or nullopt when it does not fit in eight (the query then failed).
std::optional<std::array<int, 8>> ChallengeDigits(int challenge);

// Glyph table: index 0 the separator, then the digits 0 to 9; 14 x 18 pixels, rows of 16 bits with
// the leftmost pixel in the high bit, 36 bytes a glyph. A 0 bit is ink, a 1 bit background.
inline constexpr int kGlyphWidth = 14;
inline constexpr int kGlyphHeight = 18;
inline constexpr int kGlyphCount = 11;
using Glyph = std::array<std::uint16_t, kGlyphHeight>;
const std::array<Glyph, kGlyphCount>& DigitGlyphs();
// The 36 bytes of a glyph, each row high byte first.
std::array<std::uint8_t, 36> GlyphBytes(const Glyph& glyph);

struct GlyphPlace {
    int glyph; // index into DigitGlyphs
    int x;
    int y;
};
// Four digits, a gap holding the separator, four digits; x0 and y are the drawing origin.
std::array<GlyphPlace, 9> ChallengeGlyphPlaces(const std::array<int, 8>& digits, int x0, int y);

} // namespace fw
