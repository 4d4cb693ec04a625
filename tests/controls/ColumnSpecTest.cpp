/*
 * Checks how a column description separated by bars becomes list columns, first through the
 * parsing functions alone and then through the list control that applies it. The control test is
 * one long sequence on a single list: columns first, then rows, their data, selection and look,
 * each step building on the rows left by the one before. Titles and cell texts go in and out as
 * GBK bytes, while Qt's header holds Unicode.
 */
#include "controls/ColumnSpec.h"

#include <gtest/gtest.h>

#include "controls/ColumnListCtrl.h"

using ctl::ColumnDef;

TEST(ColumnSpec, SplitsIntoWholeColumns)
{
    // Three fields make one column: a title and two numbers. "A|10|0|B|20" has five fields, so
    // only the first column is whole. In " 12px" reading stops at the p and gives 12, and "x"
    // gives 0.
    const struct {
        const char* name;
        std::string spec;
        std::vector<ColumnDef> columns;
    } cases[] = {
        {"five columns with a trailing bar",
         "A|1|0|B|2|1|C|3|2|D|4|0|E|5|0|",
         {{"A", 1, 0}, {"B", 2, 1}, {"C", 3, 2}, {"D", 4, 0}, {"E", 5, 0}}},
        {"trailing incomplete column dropped", "A|10|0|B|20", {{"A", 10, 0}}},
        {"last column without a trailing bar", "A|10|0|B|20|1", {{"A", 10, 0}, {"B", 20, 1}}},
        {"numbers read as atoi", "A| 12px|x|", {{"A", 12, 0}}},
        {"empty column spec", "", {}},
        {"GBK titles kept as bytes",
         "\xD3\xC3\xBB\xA7\xC3\xFB|140|0|",
         {{"\xD3\xC3\xBB\xA7\xC3\xFB", 140, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ctl::ParseColumnSpec(c.spec), c.columns);
    }
}

TEST(ColumnSpec, StopsAtTheFieldLimit)
{
    // 400 columns make 1200 fields, well past the limit. 1024 / 3 is 341 with one field over, and
    // that lone title makes no column.
    std::string spec;
    for (int i = 0; i < 400; ++i)
        spec += "T|1|0|";
    // 1024 fields hold 341 whole columns; the rest of the column spec is not read.
    EXPECT_EQ(ctl::ParseColumnSpec(spec).size(), 341u);
}

TEST(ColumnSpec, FindsFirstTitleWithoutRegardToCase)
{
    const std::string spec = "Name|10|0|Level|20|0|name|30|0|\xC3\xFB|5|0|";
    // "name" at index 2 would match too, but the first match wins. The result counts columns, not
    // fields.
    EXPECT_EQ(ctl::FindColumnInSpec(spec, "NAME"), 0);
    EXPECT_EQ(ctl::FindColumnInSpec(spec, "level"), 1);
    EXPECT_EQ(ctl::FindColumnInSpec(spec, "\xC3\xFB"), 3);
    // 0xDB and 0xFB are the capital and small form of one letter in Latin-1, so folding single
    // bytes would wrongly match here.
    EXPECT_EQ(ctl::FindColumnInSpec(spec, "\xC3\xDB"), -1); // trail bytes are not case-folded
    EXPECT_EQ(ctl::FindColumnInSpec(spec, "Silver"), -1);
}

TEST(CColumnListCtrl, AppliesTheColumnSpecAndFindsRows)
{
    CColumnListCtrl list;
    // "用户名|140|0|级别|60|1|积分|80|2|" in GBK.
    list.SetColumnSpec(
        "\xD3\xC3\xBB\xA7\xC3\xFB|140|0|\xBC\xB6\xB1\xF0|60|1|\xBB\xFD\xB7\xD6|80|2|");
    list.SetColumnLock(1, true);
    list.ApplyColumnSpec();
    // The second call must replace the columns, not add three more.
    list.ApplyColumnSpec();
    ASSERT_EQ(list.columnCount(), 3);
    EXPECT_EQ(list.headerItem()->text(0), QString::fromUtf8("用户名"));
    EXPECT_EQ(list.Header().sectionSize(2), 80);
    EXPECT_EQ(list.Header().sectionResizeMode(1), QHeaderView::Fixed);
    EXPECT_EQ(list.Header().sectionResizeMode(0), QHeaderView::Interactive);
    EXPECT_EQ(list.FindColumn("\xBC\xB6\xB1\xF0"), 1);

    list.SetColumnSpec("A|10|0|B|20");
    // A shorter description also removes surplus columns; the incomplete B is dropped.
    list.ApplyColumnSpec();
    EXPECT_EQ(list.columnCount(), 1);

    for (int i = 0; i < 3; ++i)
        list.InsertItem(i, "row");
    list.SetItemData(0, 7);
    list.SetItemData(1, 42);
    list.SetItemData(2, 42);
    // Rows 1 and 2 both carry 42; the lower row is returned.
    EXPECT_EQ(list.FindItemByData(42), 1);
    EXPECT_EQ(list.FindItemByData(5), -1);
    EXPECT_EQ(list.InsertItem(99, "\xC4\xE3"), 3); // "你": inserted at the end
    EXPECT_EQ(list.GetItemText(3, 0), "\xC4\xE3");

    list.SetItemState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 2);
    // The result is 4, the number of rows, although only row 2 was selected. The focus is a
    // separate state and stays on row 2.
    EXPECT_EQ(list.ClearSelection(), 4);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), -1);
    EXPECT_EQ(list.GetItemState(2, LVIS_FOCUSED), LVIS_FOCUSED);

    list.SetRowBackground(1, RGB(255, 0, 0));
    list.SetRowBold(1, true);
    EXPECT_EQ(list.topLevelItem(1)->background(0).color(), QColor(255, 0, 0));
    EXPECT_TRUE(list.topLevelItem(1)->font(0).bold());
    EXPECT_TRUE(list.DeleteItem(0));
    // Deleting row 0 moves the others up, and their data moves with them.
    EXPECT_EQ(list.FindItemByData(42), 0);
}
