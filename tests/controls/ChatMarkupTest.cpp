/*
 * Pins down how chat markup is split into formatted runs, how its numbers are read, where web
 * addresses are found and how a clicked text leads back to its link. Small builders make the
 * expected runs, and a table pairs each markup string with them. The link map is fed with parsed
 * runs rather than hand-made ones, so its test also relies on the parser setting the text and
 * format that the map stores. Text is GBK bytes throughout, which is why several cases watch that
 * a two-byte character is never split or misread.
 */
#include "controls/ChatMarkup.h"

#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using ctl::ChatCharFormat;
using ctl::ChatRun;

namespace
{

// Expected run for text outside a tag: only the text is set, so the rest is compared with the
// defaults of ChatRun.
ChatRun Plain(std::string text)
{
    ChatRun run;
    run.text = std::move(text);
    return run;
}

// Expected run for text behind a tag. The edit starts from a default format, so a case names just
// what its tag changes; this also mirrors the rule that formats do not carry over from one tag to
// the next. A face of -1 means that the tag names no picture, while 0 is a real face number.
template <typename Edit> ChatRun Tagged(std::string text, Edit edit, int face = -1)
{
    ChatRun run;
    run.tagged = true;
    run.text = std::move(text);
    run.face = face;
    edit(run.format);
    return run;
}

// Tagged("hi", 12) fits the template too, with int as Edit. On an equal match C++ prefers the
// function that is not a template, so 12 arrives here as the face.
ChatRun Tagged(std::string text, int face = -1)
{
    return Tagged(
        std::move(text), [](ChatCharFormat&) {}, face);
}

struct MarkupCase {
    const char* name;
    std::string markup;
    std::vector<ChatRun> runs;
    bool linksEnabled = true;
};

// "汉字" in GBK, two characters of two bytes each.
const std::string kHanzi = "\xBA\xBA\xD7\xD6";

std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

} // namespace

TEST(ChatMarkup, ParsesRunsKeysAndFaces)
{
    // The long face name holds 8 * 4 = 32 bytes and comes back with 7 * 4 + 2 = 30, so the cut
    // falls between characters. A face number takes at most three characters: "1234" gives 123,
    // and the 4 is dropped instead of becoming text. A key is looked up once, at its first
    // occurrence: in "l=page?s=1,s=240" the first "s=" lies inside the link target and does not
    // count, so the later height is ignored as well.
    const std::vector<MarkupCase> cases = {
        {"no tag", "hello", {Plain("hello")}},
        {"lone open bracket", "a<b", {Plain("a"), Plain("<b")}},
        {"lone close bracket", "x>y", {Plain("x>y")}},
        {"formats do not accumulate",
         "<c=255>red<s=240>big",
         {Tagged("red", [](auto& f) { f.colour = 255; }),
          Tagged("big", [](auto& f) { f.height = 240; })}},
        {"empty tag gives defaults",
         "<c=255>red<>plain",
         {Tagged("red", [](auto& f) { f.colour = 255; }), Tagged("plain")}},
        {"height capped", "<s=5000>big", {Tagged("big", [](auto& f) { f.height = 2000; })}},
        {"height without digits falls back",
         "<s=,c=255>x",
         {Tagged("x", [](auto& f) { f.colour = 255; })}},
        {"negative height falls back", "<s=-40>x", {Tagged("x")}},
        {"huge height saturates to the cap",
         "<s=99999999999>x",
         {Tagged("x", [](auto& f) { f.height = 2000; })}},
        {"key after comma counts", "<b,s=240>x", {Tagged("x", [](auto& f) { f.height = 240; })}},
        {"key after letter does not count", "<xs=240>x", {Tagged("x")}},
        {"only the first occurrence counts",
         "<l=page?s=1,s=240>x",
         {Tagged("x", [](auto& f) { f.linkTarget = "page?s=1"; })}},
        {"key after blank counts",
         "<e=b c=255>x",
         {Tagged("x",
                 [](auto& f) {
                     // The blank separates keys as a comma does, so both the effect and the colour
                     // take effect.
                     f.bold = true;
                     f.colour = 255;
                 })}},
        {"effect letters",
         "<e=bui>x",
         {Tagged("x", [](auto& f) { f.bold = f.underline = f.italic = true; })}},
        {"capital letters ignored", "<e=B>x", {Tagged("x")}},
        {"link with target",
         "<e=l,l=abc>x",
         {Tagged("x",
                 [](auto& f) {
                     // The letter l in e= makes the run a link, while the key l= only supplies the
                     // target. With links off the target is therefore still filled in.
                     f.link = true;
                     f.linkTarget = "abc";
                 })}},
        {"link letter ignored while links are off",
         "<e=l,l=abc>x",
         {Tagged("x", [](auto& f) { f.linkTarget = "abc"; })},
         false},
        {"signed link",
         "<e=lp,l=abc>Click",
         {Tagged("Click",
                 [](auto& f) {
                     // The letter p adds the sign to a link; without the l beside it, it changes
                     // nothing.
                     f.link = f.sign = true;
                     f.linkTarget = "abc";
                 })}},
        {"sign without link has no effect", "<e=p>x", {Tagged("x")}},
        {"face before text", "<z=12>hi", {Tagged("hi", 12)}},
        {"face without digits is face 0", "<z=abc>", {Tagged("", 0)}},
        {"face reads three characters", "<z=1234>", {Tagged("", 123)}},
        {"face inside a tag",
         "<c=255,z=7>hi",
         {Tagged(
             "hi", [](auto& f) { f.colour = 255; }, 7)}},
        {"tag alone", "<c=255>", {Tagged("", [](auto& f) { f.colour = 255; })}},
        {"face message", "<><z=5>", {Tagged(""), Tagged("", 5)}},
        {"empty first run skipped",
         "<<c=255>x",
         {Plain("<"), Tagged("x", [](auto& f) { f.colour = 255; })}},
        {"text keeps later close brackets",
         "<c=255>a>b",
         {Tagged("a>b", [](auto& f) { f.colour = 255; })}},
        {"unclosed tag is text", "<e=b", {Plain("<e=b")}},
        {"value ends at comma",
         "<f=Arial,Bold>x",
         {Tagged("x", [](auto& f) { f.face = "Arial"; })}},
        {"value ends at close", "<f=Arial>x", {Tagged("x", [](auto& f) { f.face = "Arial"; })}},
        {"face name cut on a character boundary",
         "<f=" + Repeat(kHanzi, 8) + ">x",
         {Tagged("x", [](auto& f) { f.face = Repeat(kHanzi, 7) + "\xBA\xBA"; })}},
        {"link target cut to 255 bytes",
         "<l=" + std::string(300, 'a') + ">x",
         {Tagged("x", [](auto& f) { f.linkTarget = std::string(255, 'a'); })}},
        {"multi-byte text",
         kHanzi + "<c=1>" + kHanzi,
         {Plain(kHanzi), Tagged(kHanzi, [](auto& f) { f.colour = 1; })}},
    };
    for (const MarkupCase& c : cases) {
        SCOPED_TRACE(c.name);
        ctl::ChatMarkupOptions options;
        options.linksEnabled = c.linksEnabled;
        // Whole vectors are compared, so a surplus or missing run fails as well as a wrong one.
        EXPECT_EQ(ctl::ParseChatMarkup(c.markup, options), c.runs);
    }
}

TEST(ChatMarkup, ReadsDecimalsAsAtoiButSaturating)
{
    // Blanks and a sign may lead, reading stops at the first character that is not a digit, and no
    // digits give 0. The two limits themselves must come through unchanged, and the eleven-digit
    // values must stop there, where atoi has no defined result.
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {" 42x", 42},
        {"-7", -7},
        {"+5", 5},
        {"", 0},
        {"abc", 0},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ctl::ReadDecimal(c.text), c.value);
    }
}

TEST(ChatMarkup, FindsWebAddressesOnCharacterBoundaries)
{
    using R = std::vector<ctl::TextRange>;
    // A range is a start and a length in bytes: "see " takes 4 bytes, and the address runs 12
    // bytes up to the blank.
    EXPECT_EQ(ctl::FindWebAddresses("see http://a.b/c d"), (R{{4, 12}}));
    // The first address fills bytes 0 to 7, the blank is byte 8 and the two characters take bytes
    // 9 to 12, so the second starts at 13.
    EXPECT_EQ(ctl::FindWebAddresses("www.x.cn " + kHanzi + "https://y"), (R{{0, 8}, {13, 9}}));
    // The 'w' after 0xB0 is the second byte of one character, not the start of "www.".
    EXPECT_EQ(ctl::FindWebAddresses("\xB0www.x.com"), R{});
}

TEST(ChatLinkMap, LooksUpTargetAndSignByDisplayedText)
{
    ctl::ChatLinkMap map;
    ctl::ChatMarkupOptions options;
    for (const ChatRun& run : ctl::ParseChatMarkup("<e=lp,l=abc>Click", options))
        map.Store(run.text, run.format);

    // 7 is a value that no lookup here produces, so it shows whether the sign was written at all.
    int sign = 7;
    EXPECT_EQ(map.Lookup("Click", sign), "abc");
    EXPECT_EQ(sign, 1);

    sign = 7;
    EXPECT_EQ(map.Lookup("click", sign), ""); // byte for byte, case-sensitive
    // A miss returns an empty target and leaves the caller's sign as it was.
    EXPECT_EQ(sign, 7);

    // Storing the same displayed text again replaces the target and the sign; the size stays 1
    // because the text is the key.
    for (const ChatRun& run : ctl::ParseChatMarkup("<e=l,l=def>Click", options))
        map.Store(run.text, run.format);
    EXPECT_EQ(map.Lookup("Click", sign), "def");
    EXPECT_EQ(sign, 0);
    EXPECT_EQ(map.Size(), 1u);
}
