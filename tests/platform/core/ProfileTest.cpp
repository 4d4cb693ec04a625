/*
 * Checks reading and writing of INI files through the private profile calls. Each fixture test
 * starts with its own temporary directory and a fresh game.ini, so writes do not reach other
 * tests. Reads cover defaults and odd values, while the write tests compare the whole file, since
 * lines that were not asked for must stay byte for byte.
 */
#include "platform/core/Profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/platform/core/TempDir.h"

namespace
{

class ProfileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The odd lines are on purpose: spaces around a key and its value, quotes in several
        // forms, and a second Sound that must never win. The CRLF ends let the write tests see
        // whether line ends are kept.
        m_dir.Write("game.ini", "; settings\r\n"
                                "[GameSet]\r\n"
                                "  Sound = 1 \r\n"
                                "Name=\"  quoted  \"\r\n"
                                "Hex=0x1F\r\n"
                                "Neg=-12\r\n"
                                "Junk=abc\r\n"
                                "Empty=\r\n"
                                "Quotes=\"\"\r\n"
                                "Lone=\"\r\n"
                                "Sound=2\r\n"
                                "\r\n"
                                "[Skin]\r\n"
                                "Name=blue\r\n");
    }
    std::string File() const { return m_dir.File("game.ini"); }

    TempDir m_dir;
};

TEST_F(ProfileTest, ReadsWithDefaultsCaseAndTrimming)
{
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"GAMESET", "sound", "1"},         // names without regard to case, first match wins
        {"GameSet", "Name", "  quoted  "}, // one pair of quotes goes, what is inside stays
        {"GameSet", "Quotes", ""},         // only the pair: empty
        {"GameSet", "Lone", "\""},         // one quote is no pair
        {"skin", "NAME", "blue"},          // a later section
        {"GameSet", "Missing", "dflt"},    // missing key
        {"Nowhere", "Sound", "dflt"},      // missing section
        {"Skin", "Sound", "dflt"},         // key of another section
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(GetPrivateProfileString(c.section, c.key, "dflt", File()), c.expected);
    }
    // A file that does not exist gives the default, just as a missing key does.
    EXPECT_EQ(GetPrivateProfileString("GameSet", "Sound", "dflt", m_dir.File("none.ini")), "dflt");
}

TEST_F(ProfileTest, ReadsIntegers)
{
    EXPECT_EQ(GetPrivateProfileInt("GameSet", "Sound", 7, File()), 1);
    // Hexadecimal is understood: 0x1F is 16 + 15 = 31.
    EXPECT_EQ(GetPrivateProfileInt("GameSet", "Hex", 7, File()), 31);
    EXPECT_EQ(GetPrivateProfileInt("GameSet", "Neg", 7, File()), -12);
    // Text that is no number gives 0, not the default, because the key has a value. The empty
    // value in the next check does give the default.
    EXPECT_EQ(GetPrivateProfileInt("GameSet", "Junk", 7, File()), 0);
    EXPECT_EQ(GetPrivateProfileInt("GameSet", "Empty", 7, File()), 7);
    EXPECT_EQ(GetPrivateProfileInt("GameSet", "Missing", 7, File()), 7);
    EXPECT_EQ(GetPrivateProfileInt("GameSet", "Sound", 7, m_dir.File("none.ini")), 7);
}

TEST_F(ProfileTest, WriteChangesOnlyItsOwnLine)
{
    const std::string before = m_dir.Read("game.ini");
    ASSERT_TRUE(WritePrivateProfileString("gameset", "SOUND", "9", File()));
    std::string expected = before;
    // The old text is 12 characters long: two spaces, the nine of "Sound = 1" and one space. The
    // whole line takes the caller's spelling, and the later Sound=2 stays as it is.
    expected.replace(expected.find("  Sound = 1 "), 12, "SOUND=9");
    EXPECT_EQ(m_dir.Read("game.ini"), expected);

    // A new key goes after the section's last line, before the blank line; CRLF is kept.
    ASSERT_TRUE(WritePrivateProfileString("GameSet", "Added", "x y", File()));
    // The match begins at the line end of Sound=2. Moving on by 2 keeps that line end and puts the
    // new line before the blank one.
    expected.insert(expected.find("\r\n\r\n[Skin]") + 2, "Added=x y\r\n");
    EXPECT_EQ(m_dir.Read("game.ini"), expected);
    EXPECT_EQ(GetPrivateProfileString("GameSet", "Added", "", File()), "x y");
}

TEST_F(ProfileTest, WriteCreatesFileAndSection)
{
    const std::string file = m_dir.File("new.ini");
    ASSERT_TRUE(WritePrivateProfileString("A", "k", "v", file));
    ASSERT_TRUE(WritePrivateProfileString("B", "k", "w", file));
    // Section A is no longer the last one, so the key must go in before [B] and not at the end of
    // the file.
    ASSERT_TRUE(WritePrivateProfileString("A", "j", "u", file));
    // A new file gets plain LF line ends, since there are none to follow.
    EXPECT_EQ(m_dir.Read("new.ini"), "[A]\nk=v\nj=u\n[B]\nk=w\n");
}

TEST_F(ProfileTest, WriteKeepsPermissionsAndRefusesBadNames)
{
    ::chmod(File().c_str(), 0600);
    ASSERT_TRUE(WritePrivateProfileString("Skin", "Name", "red", File()));
    struct stat st {
    };
    ASSERT_EQ(::stat(File().c_str(), &st), 0);
    // The mode must survive the write, or a file private to its owner could become readable by
    // others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const std::string before = m_dir.Read("game.ini");
    // Such names would read back as something else: "a=b" would split at the first equals sign, a
    // line break would start a new line, and "]" would end the section name early.
    EXPECT_FALSE(WritePrivateProfileString("Skin", "a=b", "v", File()));
    EXPECT_FALSE(WritePrivateProfileString("Skin", "", "v", File()));
    EXPECT_FALSE(WritePrivateProfileString("Skin", "k", "line\nbreak", File()));
    EXPECT_FALSE(WritePrivateProfileString("a]b", "k", "v", File()));
    // A refused write leaves the file as it was, with no part of the change in it.
    EXPECT_EQ(m_dir.Read("game.ini"), before);
}

TEST_F(ProfileTest, FileNamesMatchWithoutCase)
{
    // The file on disk is game.ini, so the lookup must ignore case even where the file system does
    // not.
    EXPECT_EQ(GetPrivateProfileString("Skin", "Name", "", m_dir.File("GAME.INI")), "blue");
}

} // namespace
