/*
 * Checks path joining, file lookup without regard to case, and the program directory that can be
 * replaced for the whole process.
 */
#include "platform/core/Paths.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "tests/platform/core/TempDir.h"

namespace
{

TEST(Paths, JoinsWithOneSlash)
{
    EXPECT_EQ(plat::JoinPath("/a/b/", "c.ini"), "/a/b/c.ini");
    EXPECT_EQ(plat::JoinPath("/a/b", "/c.ini"), "/a/b/c.ini");
    // Backslashes in the second part become slashes too.
    EXPECT_EQ(plat::JoinPath("/a", "skins\\Blue\\skin.ini"), "/a/skins/Blue/skin.ini");
}

TEST(Paths, ResolvesWithoutCase)
{
    TempDir dir;
    std::filesystem::create_directories(dir.File("Skins/Blue"));
    dir.Write("Skins/Blue/Skin.INI", "x");
    EXPECT_EQ(plat::ResolveNoCase(dir.File("skins/BLUE/skin.ini")),
              dir.File("Skins/Blue/Skin.INI"));
    // Nothing matches "red", so the path comes back as it was given, with no part of it respelled.
    EXPECT_EQ(plat::ResolveNoCase(dir.File("skins/red/skin.ini")), dir.File("skins/red/skin.ini"));
}

TEST(Paths, ProgramDirCanBeMoved)
{
    const std::string real = plat::ProgramDir();
    EXPECT_TRUE(std::filesystem::is_directory(real));
    plat::SetProgramDir("/tmp/elsewhere/");
    EXPECT_EQ(plat::ProgramDir(), "/tmp/elsewhere");
    // Clears the replacement, so later tests see the real directory again.
    plat::SetProgramDir("");
    EXPECT_EQ(plat::ProgramDir(), real);
}

} // namespace
