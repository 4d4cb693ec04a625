/*
 * Runs the string, path, number and id helpers of the net code on fixed inputs, mostly tables of
 * input and expected result. Each test stands alone and builds its own buffers or temporary
 * folder. Edge cases carry most of the weight: null pointers, zero sizes and buffers one byte too
 * small must give a defined answer, and bytes beyond the permitted count must stay untouched.
 */
#include "net/OxtUtil.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Paths.h"
#include "tests/platform/core/TempDir.h"

TEST(OxtUtil, IntLog2AndIntPow2)
{
    // The logarithm rounds down, so 1023 gives 9 and 1024 gives 10; zero and negative input give
    // 0.
    struct Case {
        long long n;
        int log2;
    };
    for (const Case& c : {Case{-5, 0},
                          {0, 0},
                          {1, 0},
                          {2, 1},
                          {3, 1},
                          {4, 2},
                          {1023, 9},
                          {1024, 10},
                          {1LL << 40, 40}})
        EXPECT_EQ(IntLog2(c.n), c.log2) << c.n;
    EXPECT_EQ(IntPow2(0), 1u);
    // A negative exponent counts as 0. Exponent 31 still fits the 32-bit result, while 32 must
    // give 0 rather than a wrapped shift.
    EXPECT_EQ(IntPow2(-3), 1u);
    EXPECT_EQ(IntPow2(10), 1024u);
    EXPECT_EQ(IntPow2(31), 0x80000000u);
    EXPECT_EQ(IntPow2(32), 0u);
}

TEST(OxtUtil, CopyStringFollowsStrncpy)
{
    char out[8];
    // The filler makes any byte the copy leaves alone visible.
    std::memset(out, 'z', sizeof out);
    CopyString(out, "abc", -1);
    EXPECT_STREQ(out, "abc");
    std::memset(out, 'z', sizeof out);
    // A count shorter than the text copies exactly three letters and adds no NUL, so the fourth
    // byte is still z.
    CopyString(out, "abcdef", 3);
    EXPECT_EQ(std::string(out, 4), "abcz");
    // A count longer than the text pads with NULs: two letters, three NULs, and the sixth byte
    // keeps its z.
    CopyString(out, "ab", 5);
    EXPECT_EQ(std::string(out, 6), std::string("ab\0\0\0z", 6));
    CopyString(nullptr, "abc", -1);
    CopyString(out, nullptr, -1);
}

TEST(OxtUtil, GetPathPartsSplitsDriveDirNameAndExtension)
{
    struct Case {
        const char* path;
        int flags;
        const char* out;
    };
    // The extension starts at the last dot of the last component, so a.b/c has none. The folder
    // part keeps its closing separator, slash or backslash.
    const Case cases[] = {
        {"/opt/game/skin.ini", kPathDir, "/opt/game/"},
        {"/opt/game/skin.ini", kPathName, "skin"},
        {"/opt/game/skin.ini", kPathName | kPathExt, "skin.ini"},
        {"/opt/game/skin.ini", kPathDir | kPathName, "/opt/game/skin"},
        {"C:\\Hall\\users\\7.dat", kPathDrive | kPathDir, "C:\\Hall\\users\\"},
        {"C:\\Hall\\users\\7.dat", kPathExt, ".dat"},
        {"a.b/c", kPathName | kPathExt, "c"},
        {"archive.tar.gz", kPathName, "archive.tar"},
        {"noext", kPathExt, ""},
        {"", kPathDrive | kPathDir | kPathName | kPathExt, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPathParts(c.path, c.flags), c.out) << c.path << " " << c.flags;
}

TEST(OxtUtil, PathExistsTellsFilesFromFoldersWithoutRegardToCase)
{
    // The second argument selects the kind wanted: true accepts just a folder, false just a file.
    TempDir dir;
    dir.Write("Face1.bmp", "x");
    EXPECT_TRUE(PathExists(dir.File("Face1.bmp"), false));
    EXPECT_TRUE(PathExists(dir.File("face1.BMP"), false));
    EXPECT_FALSE(PathExists(dir.File("Face1.bmp"), true));
    EXPECT_TRUE(PathExists(dir.Path(), true));
    EXPECT_FALSE(PathExists(dir.Path(), false));
    EXPECT_FALSE(PathExists(dir.File("missing"), false));
    EXPECT_FALSE(PathExists("", false));
}

TEST(OxtUtil, GetExeDirEndsWithSeparator)
{
    TempDir dir;
    plat::SetProgramDir(dir.Path());
    EXPECT_EQ(GetExeDir(), dir.Path() + "/");
    plat::SetProgramDir("");
}

TEST(OxtUtil, BytesToHexAppendsLowerCase)
{
    std::string out = "id:";
    const std::uint8_t bytes[] = {0x00, 0x0f, 0xab, 0xff};
    BytesToHex(bytes, out);
    EXPECT_EQ(out, "id:000fabff");
    BytesToHex({}, out);
    EXPECT_EQ(out, "id:000fabff");
}

TEST(OxtUtil, MakeUniqueIdFillsOnlyAnEmptyId)
{
    // An id is 30 hex digits plus the NUL, so 31 bytes is the smallest buffer that works.
    char id[31] = "";
    ASSERT_TRUE(MakeUniqueId(id));
    EXPECT_EQ(std::strlen(id), 30u);
    EXPECT_EQ(std::string(id).find_first_not_of("0123456789abcdef"), std::string::npos);

    char other[40] = "";
    ASSERT_TRUE(MakeUniqueId(other));
    EXPECT_STRNE(id, other);

    char kept[31] = "keep me";
    EXPECT_FALSE(MakeUniqueId(kept));
    EXPECT_STREQ(kept, "keep me");
    // With 30 bytes the NUL would not fit; the call must fail without writing a partial id.
    char small[30] = "";
    EXPECT_FALSE(MakeUniqueId(small));
    EXPECT_STREQ(small, "");
}

TEST(OxtUtil, SplitOnBarCases)
{
    // When the parts run out, the unsplit remainder goes to rest. Thus a|b| gives a third, empty
    // part with room for five, but an empty rest with room for two.
    struct Case {
        const char* text;
        std::size_t maximum;
        std::vector<std::string> parts;
        const char* rest; // null: no rest
    };
    const Case cases[] = {
        {"a|b|c", 2, {"a", "b"}, "c"},
        {"a|b", 5, {"a", "b"}, nullptr},
        {"a|b|", 5, {"a", "b", ""}, nullptr},
        {"a|b|", 2, {"a", "b"}, ""},
        {"", 3, {""}, nullptr},
        {"one", 1, {"one"}, nullptr},
        {"x|y", 1, {"x"}, "y"},
        {"500|1000|", 100, {"500", "1000", ""}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        std::vector<char*> parts(c.maximum);
        // A non-null start value proves that the call itself writes null when nothing is left
        // over.
        char* rest = reinterpret_cast<char*>(1);
        const int count = SplitOnBar(text.data(), parts, &rest);
        ASSERT_EQ(count, static_cast<int>(c.parts.size()));
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(std::string(parts[static_cast<std::size_t>(i)]),
                      c.parts[static_cast<std::size_t>(i)]);
        if (c.rest)
            EXPECT_STREQ(rest, c.rest);
        else
            EXPECT_EQ(rest, nullptr);
    }
    char* rest = nullptr;
    char* parts[2];
    EXPECT_EQ(SplitOnBar(nullptr, parts, &rest), 0);
    std::string text = "a|b";
    // With no room for parts the whole text becomes the rest.
    EXPECT_EQ(SplitOnBar(text.data(), {}, &rest), 0);
    EXPECT_STREQ(rest, "a|b");
}

TEST(OxtUtil, WindowsVersionFlagsTakeTheNewerPlatformPath)
{
    std::uint32_t flags = 0;
    ASSERT_TRUE(GetWindowsVersionFlags(flags));
    EXPECT_GE(flags, 16u);
}
