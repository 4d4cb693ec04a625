/*
 * Checks that a line given to the daily log sink ends up in the dated log file, using a fixed
 * clock and a temporary program directory that are set before the log is opened.
 */
#include "standins/server/DailyLogSink.h"

#include <ctime>

#include <gtest/gtest.h>

#include "net/OxtLog.h"
#include "platform/core/Paths.h"
#include "tests/platform/core/TempDir.h"

namespace
{

TEST(DailyLogSink, TheRulesLinesReachTheDailyLog)
{
    TempDir dir;
    plat::SetProgramDir(dir.Path());
    net::SetLogClock([] {
        // std::tm counts months from 0, so 2 is March, the 03 in the file name.
        std::tm t{};
        t.tm_year = 2024 - 1900;
        t.tm_mon = 2;
        t.tm_mday = 5;
        t.tm_hour = 7;
        return t;
    });
    // Must leave no trace: the file is compared as a whole and holds the second line only.
    srv::TheDailyLogSink().Write("before the log is open");
    OxtLogInit("StandinServer", 0);
    srv::TheDailyLogSink().Write(" 反叫或者补叫失败。 chair 2 call main failed.");
    OxtLogClose();
    net::SetLogClock({});
    plat::SetProgramDir("");
    EXPECT_EQ(dir.Read("StandinServer20240305.log"),
              "2024/03/05  07:00:00   反叫或者补叫失败。 chair 2 call main failed.\r\n");
}

} // namespace
