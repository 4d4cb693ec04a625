#include "platform/core/DeploymentSettings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/platform/core/TempDir.h"

namespace
{

using plat::SettingsResult;

TEST(DeploymentSettings, MadeWithPrivateRandomKeysWhenMissing)
{
    TempDir dir;
    const std::string path = dir.File("conf/deployment.ini");
    plat::DeploymentSettings made;
    ASSERT_EQ(plat::LoadDeploymentSettings(path, made), SettingsResult::Created);
    struct stat st {
    };
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_NE(made.connectionKey, made.hallKey);
    EXPECT_NE(made.hallKey, plat::Key128{});
    EXPECT_EQ(made.hallWebRoot, plat::kDefaultHallWebRoot);

    plat::DeploymentSettings read;
    ASSERT_EQ(plat::LoadDeploymentSettings(path, read), SettingsResult::Ok);
    EXPECT_EQ(read.connectionKey, made.connectionKey);
    EXPECT_EQ(read.hallKey, made.hallKey);
}

TEST(DeploymentSettings, ReadsKeysAndRefusesBadFiles)
{
    TempDir dir;
    const std::string path = dir.File("deployment.ini");
    struct Case {
        const char* name;
        std::string text;
        mode_t mode;
        SettingsResult expected;
    };
    const std::string good = "# keys\nConnectionKey = 000102030405060708090a0b0c0d0e0f\r\n"
                             "HallKey=F0F1F2F3F4F5F6F7F8F9FAFBFCFDFEFF\nHallWebRoot=http://h/\n";
    const Case cases[] = {
        {"good", good, 0600, SettingsResult::Ok},
        {"readable by the group", good, 0640, SettingsResult::NotPrivate},
        {"readable by all", good, 0644, SettingsResult::NotPrivate},
        {"hall key missing", "ConnectionKey=000102030405060708090a0b0c0d0e0f\n", 0600,
         SettingsResult::Malformed},
        {"short key", "ConnectionKey=00\nHallKey=F0F1F2F3F4F5F6F7F8F9FAFBFCFDFEFF\n", 0600,
         SettingsResult::Malformed},
        {"not hex",
         "ConnectionKey=zz0102030405060708090a0b0c0d0e0f\n"
         "HallKey=F0F1F2F3F4F5F6F7F8F9FAFBFCFDFEFF\n",
         0600, SettingsResult::Malformed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.Write("deployment.ini", c.text);
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        plat::DeploymentSettings s;
        EXPECT_EQ(plat::LoadDeploymentSettings(path, s), c.expected);
        if (c.expected == SettingsResult::Ok) {
            EXPECT_EQ(s.connectionKey[15], 0x0F);
            EXPECT_EQ(s.hallKey[0], 0xF0);
            EXPECT_EQ(s.hallWebRoot, "http://h/");
        }
    }
}

} // namespace
