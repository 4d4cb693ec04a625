/*
 * Drives the log through init, write and close in a temporary folder, with a clock set by the
 * test, and compares the files it leaves. The stamp and the file's date both follow the clock, so
 * moving m_now is enough to reach another second or day. The fixture redirects folder and clock
 * before a test and puts them back after closing the log. The tests also pin down the limits on
 * line length, repeats within a second and bytes per day.
 */
#include "net/OxtLog.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Paths.h"
#include "tests/platform/core/TempDir.h"

namespace
{

// std::tm counts years from 1900 and months from 0, so 2024, 3 is stored as 124, 2. The weekday
// and the other fields stay 0.
std::tm At(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

// A log in a folder of its own, with a clock the test moves by hand.
class OxtLogTest : public testing::Test
{
protected:
    OxtLogTest()
    {
        plat::SetProgramDir(m_dir.Path());
        // The lambda reads m_now at each call, so a test changes the time by assigning to it. It
        // holds this, so the destructor has to take it out again.
        net::SetLogClock([this] { return m_now; });
    }
    ~OxtLogTest() override
    {
        // Closing comes first because it can still write a held repeat count, which needs the
        // clock and the folder.
        OxtLogClose();
        net::SetLogClock({});
        plat::SetProgramDir("");
    }

    TempDir m_dir;
    std::tm m_now = At(2024, 3, 5, 7, 8, 9);
};

} // namespace

TEST_F(OxtLogTest, WritesTheExactLineIntoThePrefixedDailyFile)
{
    OxtLogInit("Game", 0xA001D);
    OxtLogWrite("packet length error! len = %ld", 4001L);
    // The text's own leading space is kept, hence three spaces after the time in the expected
    // line.
    OxtLogWriteLine(" 反叫或者补叫失败。 chair 2 call main failed.");
    EXPECT_EQ(m_dir.Read("Game20240305.log"),
              "2024/03/05  07:08:09  packet length error! len = 4001\r\n"
              "2024/03/05  07:08:09   反叫或者补叫失败。 chair 2 call main failed.\r\n");
}

TEST_F(OxtLogTest, FlagsChooseTheLineEndAndWhetherAnythingIsWritten)
{
    struct Case {
        const char* name;
        std::uint32_t flags;
        const char* file; // null: no file
    };
    // Flags of 0 act as the default set. Without OXTLOG_TO_FILE no file is even created, and
    // without OXTLOG_CRLF the line has no end.
    const Case cases[] = {
        {"defaults", 0, "2024/03/05  07:08:09  x\r\n"},
        {"given default", kOxtLogDefaultFlags, "2024/03/05  07:08:09  x\r\n"},
        {"file only", OXTLOG_TO_FILE, "2024/03/05  07:08:09  x"},
        {"line end only", OXTLOG_CRLF, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases write the same file name, so each gets its own folder.
        TempDir dir;
        plat::SetProgramDir(dir.Path());
        OxtLogInit(nullptr, c.flags);
        OxtLogWriteLine("x");
        OxtLogClose();
        if (c.file)
            EXPECT_EQ(dir.Read("OXTLog20240305.log"), c.file);
        else
            EXPECT_FALSE(std::filesystem::exists(dir.File("OXTLog20240305.log")));
    }
}

TEST_F(OxtLogTest, ALineAfterMidnightGoesToTheNextDaysFile)
{
    OxtLogInit("Game", 0);
    m_now = At(2024, 2, 29, 23, 59, 59);
    OxtLogWriteLine("late");
    OxtLogWriteLine("later");
    // The log stays open over midnight: the date is taken for each line, not once at init.
    m_now = At(2024, 3, 1, 0, 0, 0);
    OxtLogWriteLine("early");
    EXPECT_EQ(m_dir.Read("Game20240229.log"),
              "2024/02/29  23:59:59  late\r\n2024/02/29  23:59:59  later\r\n");
    EXPECT_EQ(m_dir.Read("Game20240301.log"), "2024/03/01  00:00:00  early\r\n");
}

TEST_F(OxtLogTest, NothingIsWrittenOutsideInitAndClose)
{
    OxtLogWriteLine("before");
    OxtLogInit("Game", 0);
    OxtLogWriteLine("during");
    OxtLogClose();
    OxtLogWriteLine("after");
    EXPECT_EQ(m_dir.Read("Game20240305.log"), "2024/03/05  07:08:09  during\r\n");
}

TEST_F(OxtLogTest, ALongMessageIsCutToTheLineBuffer)
{
    OxtLogInit("Game", 0);
    OxtLogWriteLine(std::string(5000, 'm').c_str());
    const std::string line = m_dir.Read("Game20240305.log");
    // 22 characters of stamp, 4071 of the message and 2 of line end. The cut falls on the message,
    // so the line end survives.
    ASSERT_EQ(line.size(), 4095u);
    EXPECT_EQ(line.substr(line.size() - 3), "m\r\n");
}

TEST_F(OxtLogTest, LinesFromManyThreadsNeverInterleave)
{
    // A second of its own for every line, so that none is held back as a repeat.
    net::SetLogClock([this] {
        ++m_now.tm_sec;
        // timegm carries seconds past 59 into the minutes. 800 lines a second apart end near
        // 07:21:29, so they share one day's file.
        const std::time_t t = ::timegm(&m_now);
        ::gmtime_r(&t, &m_now);
        return m_now;
    });
    OxtLogInit("Game", 0);
    constexpr int kThreads = 4;
    constexpr int kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                OxtLogWrite("thread %d line %03d %s", t, i, std::string(100, 'a' + t).c_str());
        });
    for (auto& thread : threads)
        thread.join();

    const std::string log = m_dir.Read("Game20240305.log");
    std::size_t lines = 0;
    for (std::size_t at = 0; at < log.size(); ++lines) {
        const std::size_t end = log.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        const std::string line = log.substr(at, end - at);
        ASSERT_EQ(line.size(), 22u + 18u + 100u) << line;
        const char fill = line.back();
        // The fill starts at 22 + 18 = 40 and is one letter per thread, so a piece of another
        // thread's line would show.
        EXPECT_EQ(line.substr(40), std::string(100, fill));
        at = end + 2;
    }
    EXPECT_EQ(lines, static_cast<std::size_t>(kThreads * kLines));
}

TEST_F(OxtLogTest, ARepeatingLineIsCountedAfterAFewASecond)
{
    OxtLogInit("Game", 0);
    for (int i = 0; i < 1000; ++i)
        OxtLogWrite("notification %d dropped", i); // one format: lines alike
    // Five of these are written and two held. They are counted apart from the notifications, and
    // "another" neither ends nor releases either count.
    for (int i = 0; i < 7; ++i)
        OxtLogWriteLine("same text");
    OxtLogWriteLine("another");
    m_now.tm_sec += 1;
    OxtLogWriteLine("next second");
    // A new second starts the count afresh, so this line is written in full.
    OxtLogWrite("notification %d dropped", 5000);
    OxtLogClose();
    const std::string a = "2024/03/05  07:08:09  ", b = "2024/03/05  07:08:10  ";
    std::string expected;
    for (int i = 0; i < 5; ++i)
        expected += a + "notification " + std::to_string(i) + " dropped\r\n";
    for (int i = 0; i < 5; ++i)
        expected += a + "same text\r\n";
    expected += a + "another\r\n";
    // 1000 less the 5 written leaves 995. The note quotes the last line held and carries the old
    // second, ahead of the first line of the new one.
    expected += a + "... 995 more like this: notification 999 dropped\r\n";
    expected += a + "... 2 more like this: same text\r\n";
    expected += b + "next second\r\n" + b + "notification 5000 dropped\r\n";
    EXPECT_EQ(m_dir.Read("Game20240305.log"), expected);
}

TEST_F(OxtLogTest, AHeldCountIsWrittenAtClose)
{
    OxtLogInit("Game", 0);
    // One more than the five a second allows, so a single line is held with no later write to
    // release it.
    for (int i = 0; i < 6; ++i)
        OxtLogWriteLine("x");
    OxtLogClose();
    const std::string log = m_dir.Read("Game20240305.log");
    EXPECT_NE(log.find("2024/03/05  07:08:09  ... 1 more like this: x\r\n"), std::string::npos)
        << log;
}

TEST_F(OxtLogTest, ADaysFileStopsAtItsCapAndTheNextDayStartsAgain)
{
    constexpr std::uintmax_t kCap = 1000;
    net::SetLogDayCap(kCap);
    // An earlier run's lines of the same day count towards the cap.
    m_dir.Write("Game20240305.log", std::string(400, 'e'));
    OxtLogInit("Game", 0);
    for (int i = 0; i < 100; ++i) {
        char line[64];
        // The number makes each text different; otherwise the repeat limit would hold lines back
        // before the cap is reached.
        std::snprintf(line, sizeof line, "%03d %s", i, std::string(40, 'z').c_str());
        OxtLogWriteLine(line);
    }
    m_now = At(2024, 3, 6, 0, 0, 0);
    OxtLogWriteLine("new day");
    // The fixture's destructor does not touch the cap, so it is reset here for later tests.
    net::SetLogDayCap(0);

    const std::string full = m_dir.Read("Game20240305.log");
    // Eight lines end at 400 + 8 * 68 = 944 bytes. The notice's text and line end add at least 59,
    // which passes 1000, hence the extra 100.
    EXPECT_LE(full.size(), kCap + 100);
    EXPECT_NE(full.find("the day's log is full; later lines of the day are dropped\r\n"),
              std::string::npos);
    // 400 bytes before, 22 + 44 + 2 a line: 8 lines fit, the ninth would pass the cap.
    EXPECT_NE(full.find("  007 z"), std::string::npos);
    EXPECT_EQ(full.find("  008 z"), std::string::npos);
    EXPECT_EQ(m_dir.Read("Game20240306.log"), "2024/03/06  00:00:00  new day\r\n");
}
