/*
 * Holds the window-free part of the coffer dialogs: reading typed numbers, keeping the list of
 * remembered amounts and laying out the challenge's digits. ParseTypedInt is the common base;
 * typed amounts, answers and stored history entries all pass through it, each with its own rule
 * for what cannot be read. A history goes from Load through Remember to Store and changes the INI
 * file only in the last step. For drawing, ChallengeDigits splits the number and
 * ChallengeGlyphPlaces turns the digits into glyph indexes and positions.
 */
#include "framework/CofferLogic.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "platform/core/Profile.h"

namespace fw
{

std::optional<int> ParseTypedInt(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])) != 0)
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    std::size_t digits = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) != 0; ++i) {
        value = value * 10 + (text[i] - '0');
        // One more than INT_MAX may pass here because the sign is applied later: "-2147483648" is
        // valid, while "2147483648" is refused by the range check below. Stopping at once also
        // keeps a long run of digits from overflowing the 64-bit value.
        if (value > static_cast<long long>(INT_MAX) + 1)
            return std::nullopt;
        ++digits;
    }
    // Reached with no digits for an empty text, a lone sign or leading letters; "12abc" has two
    // digits and reads as 12.
    if (digits == 0)
        return std::nullopt;
    value = negative ? -value : value;
    if (value > INT_MAX || value < INT_MIN)
        return std::nullopt;
    return static_cast<int>(value);
}

int ParseCofferAmount(std::string_view text)
{
    const std::optional<int> value = ParseTypedInt(text);
    // Zero stands for every unusable amount, so "-5", "0" and "abc" all give 0.
    return value && *value > 0 ? *value : 0;
}

int ParseProtectAnswer(std::string_view text)
{
    return ParseTypedInt(text).value_or(0);
}

AmountHistory AmountHistory::Parse(std::string_view value)
{
    AmountHistory history;
    value = value.substr(0, kMaxValue);
    // Empty and unreadable pieces are skipped but count towards kMaxParts: "500||x|1000|" takes
    // four rounds and yields 500 and 1000. The closing bar leaves an empty rest, which ends the
    // loop.
    for (std::size_t part = 0; part < kMaxParts && !value.empty(); ++part) {
        const std::size_t bar = value.find('|');
        const int amount = ParseTypedInt(value.substr(0, bar)).value_or(0);
        if (amount != 0)
            history.m_amounts.push_back(amount);
        value.remove_prefix(bar == std::string_view::npos ? value.size() : bar + 1);
    }
    return history;
}

AmountHistory AmountHistory::Load(const std::string& iniPath, std::string_view key)
{
    return Parse(GetPrivateProfileString(kDepositSection, key, "", iniPath));
}

bool AmountHistory::Remember(int amount)
{
    if (amount == 0 || std::find(m_amounts.begin(), m_amounts.end(), amount) != m_amounts.end())
        return false;
    if (m_amounts.size() >= kMaxEntries)
        m_amounts.erase(m_amounts.begin(), m_amounts.end() - (kMaxEntries - 1));
    m_amounts.push_back(amount);
    return true;
}

std::string AmountHistory::Format() const
{
    std::string out;
    for (const int amount : m_amounts)
        out += std::to_string(amount) + "|";
    return out;
}

bool AmountHistory::Store(const std::string& iniPath, std::string_view key) const
{
    return WritePrivateProfileString(kDepositSection, key, Format(), iniPath);
}

std::optional<std::array<int, 8>> ChallengeDigits(int challenge)
{
    // The upper bound guarantees that eight digits suffice.
    if (challenge < 0 || challenge > 99'999'999)
        return std::nullopt;
    std::array<int, 8> digits{};
    // Filled from the last place backwards, so short numbers get leading zeros: 1234 becomes 0 0 0
    // 0 1 2 3 4.
    for (int i = 7; i >= 0; --i) {
        digits[static_cast<std::size_t>(i)] = challenge % 10;
        challenge /= 10;
    }
    return digits;
}

namespace
{

// 5 x 7 patterns (bit 4 leftmost), drawn at twice their size inside the 14 x 18 cell.
constexpr std::array<std::array<std::uint8_t, 7>, kGlyphCount> kSmall = {{
    {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}, // separator
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, // 0
    {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}, // 1
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, // 2
    {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}, // 3
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, // 4
    {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}, // 5
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, // 6
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}, // 7
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, // 8
    {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}, // 9
}};

// Starts each row as all background and clears two bits for each inked pattern pixel. Pattern
// column 0 covers pixels 2 and 3, column 4 pixels 10 and 11, which leaves two pixels of margin on
// either side of the 14. Rows 2 to 15 show the seven pattern rows twice each.
constexpr std::array<Glyph, kGlyphCount> MakeGlyphs()
{
    std::array<Glyph, kGlyphCount> glyphs{};
    for (std::size_t g = 0; g < kGlyphCount; ++g) {
        for (int row = 0; row < kGlyphHeight; ++row) {
            std::uint16_t bits = 0xFFFF;
            const int small = (row - 2) / 2;
            // The test on row is needed besides the one on small: for row 1, (1 - 2) / 2 truncates
            // to 0 and would draw the first pattern row in the margin.
            if (row >= 2 && small < 7) {
                for (int col = 0; col < 5; ++col) {
                    if ((kSmall[g][static_cast<std::size_t>(small)] >> (4 - col) & 1) != 0)
                        bits &= static_cast<std::uint16_t>(~(0xC000 >> (2 + 2 * col)));
                }
            }
            glyphs[g][static_cast<std::size_t>(row)] = bits;
        }
    }
    return glyphs;
}

constexpr std::array<Glyph, kGlyphCount> kGlyphs = MakeGlyphs();

} // namespace

const std::array<Glyph, kGlyphCount>& DigitGlyphs()
{
    return kGlyphs;
}

std::array<std::uint8_t, 36> GlyphBytes(const Glyph& glyph)
{
    std::array<std::uint8_t, 36> bytes{};
    for (std::size_t row = 0; row < glyph.size(); ++row) {
        bytes[2 * row] = static_cast<std::uint8_t>(glyph[row] >> 8);
        bytes[2 * row + 1] = static_cast<std::uint8_t>(glyph[row] & 0xFF);
    }
    return bytes;
}

std::array<GlyphPlace, 9> ChallengeGlyphPlaces(const std::array<int, 8>& digits, int x0, int y)
{
    std::array<GlyphPlace, 9> places{};
    for (int i = 0; i < 8; ++i) {
        // Digits stand 15 apart. The fourth ends at x0 + 59 and the fifth starts at x0 + 80, so
        // the 14 pixels of the separator at x0 + 64 fit between them.
        const int x = i < 4 ? x0 + 15 * i : x0 + 20 + 15 * i;
        // The added 1 skips the separator at index 0 of the glyph table.
        places[static_cast<std::size_t>(i)] = {digits[static_cast<std::size_t>(i)] + 1, x, y};
    }
    places[8] = {0, x0 + 64, y};
    return places;
}

} // namespace fw
