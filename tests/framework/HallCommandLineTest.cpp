/*
 * Checks the command line that the hall hands to the client: fields parted by bars, the whole
 * optionally in quotes. Parsing needs at least nine fields and fills a HallCommandLine; formatting
 * turns one back into text, and JoinArguments rebuilds the line from argv. The tests cover short
 * and cut lines, over-long texts and numbers out of range.
 */
#include "framework/HallCommandLine.h"

#include <string>

#include <gtest/gtest.h>

namespace
{

constexpr int kDefaultPort = 21211;

TEST(HallCommandLine, ReadsTheFields)
{
    struct Case {
        const char* name;
        std::string line;
        int field10;
        std::string caption;
        int port;
        int options;
    };
    // The nine fields that must be present. Those added by the cases follow in order: field10,
    // caption, port, room options and two more. A port that is 0, empty or absent becomes
    // kDefaultPort.
    const std::string nine = "3|game.host|12|77|5|1001|4|2|0";
    const Case cases[] = {
        {"nine plain fields", nine, 0, "", kDefaultPort, 0},
        {"nine quoted fields", "\"" + nine + "\"", 0, "", kDefaultPort, 0},
        {"quote cut without closing quote", "\"" + nine + "|1X", 1, "", kDefaultPort, 0},
        {"port 0 takes the default", nine + "|1|cap|0|8", 1, "cap", kDefaultPort, 8},
        {"all fifteen, GBK caption", nine + "|1|\xD7\xC0|4000|32|64|9", 1, "\xD7\xC0", 4000, 32},
        {"empty fields count", nine + "||||", 0, "", kDefaultPort, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fw::HallCommandLine cmd;
        ASSERT_TRUE(fw::ParseHallCommandLine(c.line, kDefaultPort, cmd));
        EXPECT_EQ(cmd.gameNumber, 3);
        EXPECT_STREQ(cmd.serverHost, "game.host");
        EXPECT_EQ(cmd.roomId, 12);
        EXPECT_EQ(cmd.hallWindow, 77u);
        EXPECT_EQ(cmd.userId, 1001);
        EXPECT_EQ(cmd.tableNo, 4);
        EXPECT_EQ(cmd.chair, 2);
        EXPECT_EQ(cmd.field10, c.field10);
        EXPECT_EQ(std::string(cmd.caption), c.caption);
        EXPECT_EQ(cmd.serverPort, c.port);
        EXPECT_EQ(cmd.roomOptions, c.options);
    }
}

TEST(HallCommandLine, FewerThanNineFieldsAreRefused)
{
    fw::HallCommandLine cmd;
    // A marker: a refused line must leave the caller's struct as it was.
    cmd.userId = 55;
    EXPECT_FALSE(fw::ParseHallCommandLine("3|h|12|77|5|1001|4|2", kDefaultPort, cmd));
    EXPECT_FALSE(fw::ParseHallCommandLine("", kDefaultPort, cmd));
    EXPECT_FALSE(fw::ParseHallCommandLine("\"", kDefaultPort, cmd));
    EXPECT_EQ(cmd.userId, 55);
}

TEST(HallCommandLine, CutsHostAndCaption)
{
    const std::string host(40, 'h');
    const std::string caption(200, 'c');
    // A GBK character straddling the cut is dropped whole.
    const std::string gbkCaption = std::string(126, 'c') + "\xD7\xC0";
    fw::HallCommandLine cmd;
    ASSERT_TRUE(fw::ParseHallCommandLine("1|" + host + "|1|1|1|1|1|1|0|0|" + caption, 0, cmd));
    EXPECT_EQ(std::string(cmd.serverHost), host.substr(0, 31));
    EXPECT_EQ(std::string(cmd.caption), caption.substr(0, 127));
    // The caption is 126 + 2 = 128 bytes, and the limit of 127 would keep only the first half of
    // the last character. The struct still holds the 127 bytes parsed before, so this also shows
    // that the shorter text is ended properly.
    ASSERT_TRUE(fw::ParseHallCommandLine("1|h|1|1|1|1|1|1|0|0|" + gbkCaption, 0, cmd));
    EXPECT_EQ(std::string(cmd.caption), std::string(126, 'c'));
}

TEST(HallCommandLine, NumbersReadAsAtoi)
{
    EXPECT_EQ(fw::AtoiSafe("  42abc"), 42);
    EXPECT_EQ(fw::AtoiSafe("-7"), -7);
    EXPECT_EQ(fw::AtoiSafe("x1"), 0);
    EXPECT_EQ(fw::AtoiSafe(""), 0);
    // Values beyond 32 bits stop at the nearest limit. The lowest int is written as a subtraction
    // because 2147483648 does not fit an int literal.
    EXPECT_EQ(fw::AtoiSafe("99999999999"), 2147483647);
    EXPECT_EQ(fw::AtoiSafe("-99999999999"), -2147483647 - 1);
}

TEST(HallCommandLine, FormatsWhatItParses)
{
    fw::HallCommandLine cmd;
    ASSERT_TRUE(fw::ParseHallCommandLine("3|h|12|77|5|1001|4|2|1|0|cap|4000|32|64|9", 0, cmd));
    EXPECT_EQ(fw::FormatHallCommandLine(cmd), "\"3|h|12|77|5|1001|4|2|1|0|cap|4000|32|64|9\"");
    // The shell's split at a blank inside the quotes is undone: argv[0] is skipped and the rest
    // joined with one blank.
    const char* argv[] = {"ruvo", "\"1|a", "b|2\""};
    EXPECT_EQ(fw::JoinArguments(3, argv), "\"1|a b|2\"");
}

} // namespace
