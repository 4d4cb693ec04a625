/*
 * Writes and reads the game settings through a real ini file in the temporary directory, checking
 * its text and the values read back. Each test takes a path of its own from TempIni and removes
 * the file at the end.
 */
#include "client/GameSettings.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/core/Profile.h"

namespace
{

// The process id keeps runs side by side apart, and the removal clears a file left under the same
// name; removing an absent file is no error.
std::string TempIni(const char* name)
{
    const auto path = std::filesystem::temp_directory_path() /
                      (std::string(name) + std::to_string(::getpid()) + ".ini");
    std::filesystem::remove(path);
    return path.string();
}

TEST(GameSettings, AFreshInstallationWritesTheDefaults)
{
    const std::string ini = TempIni("ruvo-fresh");
    client::GameSettings s;
    s.Read(ini);
    EXPECT_EQ(s.bankerColor, 16512);
    EXPECT_EQ(s.silence, 0);
    EXPECT_EQ(s.rejectKanPaiAsk, 0);
    ASSERT_TRUE(s.Write(ini));
    std::ifstream in(ini);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("[GAMESET]"), std::string::npos);
    EXPECT_NE(text.str().find("BankerColor=16512"), std::string::npos);
    EXPECT_NE(text.str().find("Silence=0"), std::string::npos);
    EXPECT_NE(text.str().find("RejectKanPaiAsk=0"), std::string::npos);
    std::filesystem::remove(ini);
}

TEST(GameSettings, RoundTripsEveryKey)
{
    const std::string ini = TempIni("ruvo-round");
    client::GameSettings s{1, 0x00FF8040, 1};
    ASSERT_TRUE(s.Write(ini));
    client::GameSettings back;
    back.Read(ini);
    EXPECT_EQ(back.silence, 1);
    EXPECT_EQ(back.bankerColor, 0x00FF8040);
    EXPECT_EQ(back.rejectKanPaiAsk, 1);
    // The names are given in lower case, so the look-up must ignore case; 9 would mean the key was
    // not found.
    EXPECT_EQ(GetPrivateProfileInt("gameset", "silence", 9, ini), 1);
    std::filesystem::remove(ini);
}

} // namespace
