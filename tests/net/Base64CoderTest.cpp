/*
 * Checks CBase64Coder against published pairs, against its own output and against text with
 * blanks, early padding or bad characters. EncodeString and DecodeString handle the encoded side
 * as text, Encode and Decode as bytes; they all return success as a bool and put the result in an
 * output argument.
 */
#include "net/Base64Coder.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace
{

std::vector<std::uint8_t> B(std::string_view s)
{
    return {s.begin(), s.end()};
}

// RFC 4648, section 10.
struct Vector {
    const char* plain;
    const char* encoded;
};
constexpr Vector kRfc4648[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
};

TEST(CBase64Coder, Rfc4648VectorsBothWays)
{
    // One const coder serves all the rows, so no row may depend on an earlier one.
    const CBase64Coder coder;
    for (const Vector& v : kRfc4648) {
        SCOPED_TRACE(v.plain);
        std::string encoded;
        EXPECT_TRUE(coder.EncodeString(B(v.plain), encoded));
        EXPECT_EQ(encoded, v.encoded);
        std::vector<std::uint8_t> bytes;
        EXPECT_TRUE(coder.Encode(B(v.plain), bytes));
        EXPECT_EQ(bytes, B(v.encoded));
        std::vector<std::uint8_t> decoded;
        EXPECT_TRUE(coder.DecodeString(v.encoded, decoded));
        EXPECT_EQ(decoded, B(v.plain));
    }
}

TEST(CBase64Coder, LongInputStaysOnOneLine)
{
    // 54 bytes are 18 full groups of three, so the result is 18 * 4 = 72 characters with no
    // padding; a line break would show in the size as well.
    std::vector<std::uint8_t> in(54);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<std::uint8_t>(i * 37 + 200);
    std::string encoded;
    ASSERT_TRUE(CBase64Coder().EncodeString(in, encoded));
    EXPECT_EQ(encoded.size(), 72u);
    EXPECT_EQ(encoded.find_first_of("\r\n="), std::string::npos);
    std::vector<std::uint8_t> back;
    ASSERT_TRUE(CBase64Coder().DecodeString(encoded, back));
    EXPECT_EQ(back, in);
}

TEST(CBase64Coder, DecodeSkipsWhiteSpaceAndStopsAtPadding)
{
    struct Case {
        const char* in;
        bool ok;
        const char* out;
    };
    // In the second row blanks stand inside a group and even between the two '=' signs, and are
    // skipped in both places.
    const Case cases[] = {
        {"Zm9v\r\nYmFy", true, "foobar"},
        {" Zm 9v\tYg = =", true, "foob"},
        {"Zg==Zm9v", true, "f"}, // '=' ends the data
        {"Zm9v!mFy", false, ""},
        {"Zm9vY", false, ""},  // six bits cannot make a byte
        {"Zm9v-_", false, ""}, // the URL alphabet is not this one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        // Old contents must be replaced on success and cleared on failure: "Zm9v!mFy" leaves
        // nothing, not even the "foo" ahead of the bad character.
        std::vector<std::uint8_t> out = B("stale");
        EXPECT_EQ(CBase64Coder().DecodeString(c.in, out), c.ok);
        EXPECT_EQ(out, B(c.out));
    }
}

TEST(CBase64Coder, EveryByteValueRoundTrips)
{
    // 256 is 85 groups of three and one byte over, so this also takes the padded path through
    // Encode and Decode.
    std::vector<std::uint8_t> all(256);
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<std::uint8_t>(i);
    const CBase64Coder coder;
    std::vector<std::uint8_t> encoded, back;
    ASSERT_TRUE(coder.Encode(all, encoded));
    ASSERT_TRUE(coder.Decode(encoded, back));
    EXPECT_EQ(back, all);
}

} // namespace
