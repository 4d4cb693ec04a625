/*
 * Checks how the deployment settings file is created, shared, read and refused, each time in a
 * temporary folder. A first load makes the file with fresh keys and later loads must return those
 * same keys, even when several threads ask at once. The other tests put unsuitable files at the
 * path and expect a distinct result for each kind of trouble.
 */
#include "platform/core/DeploymentSettings.h"

#include <chrono>
#include <cstring>
#include <future>
#include <latch>
#include <thread>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/platform/core/TempDir.h"

namespace
{

using plat::SettingsResult;

TEST(DeploymentSettings, MadeWithPrivateRandomKeysWhenMissing)
{
    TempDir dir;
    // The conf folder does not exist yet, so the load has to make it along with the file.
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

    // A second, empty object shows that the keys were really written to disk: the result is now
    // Ok, not Created.
    plat::DeploymentSettings read;
    ASSERT_EQ(plat::LoadDeploymentSettings(path, read), SettingsResult::Ok);
    EXPECT_EQ(read.connectionKey, made.connectionKey);
    EXPECT_EQ(read.hallKey, made.hallKey);
}

TEST(DeploymentSettings, ProgramsStartingTogetherShareOneNewFile)
{
    // The hall, the server and the client may all find the file missing at once: one makes it,
    // the others must read the whole of it, never a half-written one.
    for (int round = 0; round < 50; ++round) {
        // A new folder for each round makes the file missing again, so the race is run 50 times.
        TempDir dir;
        const std::string path = dir.File("deployment.ini");
        constexpr int kPrograms = 3;
        plat::DeploymentSettings got[kPrograms];
        SettingsResult results[kPrograms];
        std::latch start(kPrograms);
        std::vector<std::thread> programs;
        for (int i = 0; i < kPrograms; ++i)
            programs.emplace_back([&, i] {
                // The latch holds the threads until all three are there, so that their loads
                // overlap; without it the first could finish before the last has started. Each
                // thread writes only its own array slots.
                start.arrive_and_wait();
                results[i] = plat::LoadDeploymentSettings(path, got[i]);
            });
        for (auto& t : programs)
            t.join();
        int created = 0;
        for (int i = 0; i < kPrograms; ++i) {
            SCOPED_TRACE(testing::Message() << "round " << round << " program " << i);
            ASSERT_TRUE(results[i] == SettingsResult::Ok || results[i] == SettingsResult::Created)
                << plat::DescribeSettingsResult(results[i]);
            created += results[i] == SettingsResult::Created ? 1 : 0;
            EXPECT_EQ(got[i].hallKey, got[0].hallKey);
            EXPECT_EQ(got[i].connectionKey, got[0].connectionKey);
        }
        // Equal keys alone would not rule out a file written twice, so exactly one caller may
        // report having made it.
        EXPECT_EQ(created, 1);
    }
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
    // One good text covers several freedoms of the format: a comment line, blanks around the
    // equals sign, a CRLF line end, and hex digits in either case.
    const std::string good = "# keys\nConnectionKey = 000102030405060708090a0b0c0d0e0f\r\n"
                             "HallKey=F0F1F2F3F4F5F6F7F8F9FAFBFCFDFEFF\nHallWebRoot=http://h/\n";
    // The bad rows differ from a good file in one respect where possible. The two mode rows use
    // the good text, so only the permissions can cause the refusal, and the "not hex" key has the
    // full 32 characters.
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
        // The mode is set after writing, because the process's umask affects a new file and
        // rewriting keeps the mode of an old one.
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        plat::DeploymentSettings s;
        EXPECT_EQ(plat::LoadDeploymentSettings(path, s), c.expected);
        if (c.expected == SettingsResult::Ok) {
            // Checks one key's last byte and the other's first, which shows the digit pairs are
            // stored in the order written.
            EXPECT_EQ(s.connectionKey[15], 0x0F);
            EXPECT_EQ(s.hallKey[0], 0xF0);
            EXPECT_EQ(s.hallWebRoot, "http://h/");
        }
    }
}

TEST(DeploymentSettings, RefusesWhatIsNotARegularFileWithoutWaiting)
{
    TempDir dir;
    const std::string fifo = dir.File("fifo.ini");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = dir.File("folder.ini");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    // Opening a FIFO for reading normally blocks until a writer comes, which is the wait this test
    // guards against. /dev/null is normally open to all users, so NotRegular there also means that
    // the file type is judged before the permissions.
    for (const std::string& path : {fifo, folder, std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        plat::DeploymentSettings s;
        // The load runs on another thread so that a hang can be noticed. The future's destructor
        // waits for that thread, which is why a stuck reader must be released before the test can
        // fail.
        auto load =
            std::async(std::launch::async, [&] { return plat::LoadDeploymentSettings(path, s); });
        if (load.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // Let a reader stuck in open() go before failing.
            const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
            load.wait();
            ::close(writer);
            FAIL() << "loading did not return";
        }
        const SettingsResult result = load.get();
        EXPECT_EQ(result, SettingsResult::NotRegular);
        EXPECT_EQ(std::strstr(plat::DescribeSettingsResult(result), "read by others"), nullptr);
    }
}

} // namespace
