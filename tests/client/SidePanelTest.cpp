/*
 * Drives the side panel CTableView2 without a real table view and checks its grid of taken cards,
 * its seat headers and its results list. Table stands in for the table view, supplying pictures
 * and names and recording the calls the panel makes back. Tests either call the panel directly or
 * write fields of the game snapshot by byte offset and then send WM_GAME_ROOMENTERED, which makes
 * the panel read that state. Results are taken from the grid cells, the list's texts or pixels of
 * the back buffer, so a paint has to come before pixels are read.
 */
#include "client/SidePanel.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>

#include "client/CardArea.h"
#include "client/CardAreaHost.h"
#include "controls/ColumnListCtrl.h"
#include "platform/core/Text.h"
#include "platform/gui/UiPump.h"
#include "rules/DealRecords.h"
#include "tests/client/PanelApp.h"

namespace
{

using paneltest::PanelApp;
using Snapshot = rules::GameSnapshotRecord;

constexpr int kPanelW = 250;
constexpr int kPanelH = 250;

// The table view as the panel reads it: the default skin's seat headers, the table's card
// pictures and the seat names by view position (own chair 2: chair 0 sits at 1, chair 1 at 2,
// chair 3 at 0).
struct Table : client::SidePanelTable, client::CardAreaHost {
    // The digit is the view position, and doubling it names the lit picture: TopPan2.bmp is plain,
    // TopPan22.bmp lit.
    Table()
    {
        for (int i = 0; i < 4; ++i) {
            const std::string dir = RUVO_DEFAULT_SKIN_DIR;
            headers[i] = plat::LoadBitmapFile(dir + "/TopPan" + std::to_string(i) + ".bmp");
            lit[i] = plat::LoadBitmapFile(dir + "/TopPan" + std::to_string(i) + std::to_string(i) +
                                          ".bmp");
        }
    }
    const plat::Bitmap* SeatHeader(int v, bool on) const override
    {
        // The pointer refers to a member array, so it is valid as long as this object lives;
        // positions outside 0 to 3 give null.
        return v >= 0 && v < 4 ? &(on ? lit : headers)[v] : nullptr;
    }
    const CCardArea* Cards() const override { return area.get(); }
    std::string SeatName(int v) const override { return v >= 0 && v < 4 ? names[v] : ""; }
    void SetTablePigHolder(int v) override { calls.push_back("pig " + std::to_string(v)); }
    void SetTableSheepHolder(int v) override { calls.push_back("sheep " + std::to_string(v)); }
    void RedrawPigSheepMarks() override { calls.push_back("marks"); }
    plat::Wnd& TableWnd() override { return wnd; }
    void DrawTableBackground(plat::Dc&, const RECT&) override {}

    std::array<plat::Bitmap, 4> headers;
    std::array<plat::Bitmap, 4> lit;
    std::array<std::string, 4> names{"", "bob", "carol", "alice"};
    // Calls from the panel in order of arrival, which lets a test prove that a call was left out
    // as well as made.
    std::vector<std::string> calls;
    plat::Wnd wnd;
    // Filled by the fixture, since the card area needs the game state and this object as its host;
    // until then Cards() returns null. As the last member it is destroyed first, while the window
    // and pictures still exist.
    std::unique_ptr<CCardArea> area;
};

class SidePanel : public testing::Test
{
protected:
    SidePanel()
    {
        // The card area has to exist before the panel gets the table and starts up, because the
        // panel reaches the card pictures through Cards().
        table.area = std::make_unique<CCardArea>(app.State(), table, RUVO_CARDRES_FILE);
        panel.resize(kPanelW, kPanelH);
        panel.SetTable(&table);
        panel.OnInitialUpdate();
        panel.show();
        panel.PaintNow();
    }
    // Lists the visible cells in grid order, so comparing the result checks the sorting as well as
    // the content.
    std::vector<int> Column(int v) const
    {
        std::vector<int> cards;
        for (const client::CardSlot& cell : panel.Grid().Cells(v))
            if (cell.visible)
                cards.push_back(cell.card);
        return cards;
    }
    // The count is passed apart from the cards so that a record can claim more than it contains.
    // Each chair has 16 slots of four bytes: slot 1 of chair 3 is at 4 * (16 * 3 + 1) = 196 bytes
    // into the taken cards.
    void PutTaken(int chair, int count, std::vector<int> cards)
    {
        auto& state = app.State();
        state.Set(offsetof(Snapshot, takenCount) + 4 * chair, count);
        for (std::size_t i = 0; i < cards.size(); ++i)
            state.Set(offsetof(Snapshot, taken) + 4 * (16 * chair + i), cards[i]);
    }
    int Taken(int chair, int i)
    {
        return app.State().Get(offsetof(Snapshot, taken) + 4 * (16 * chair + i));
    }
    // Row 0 holds the column titles, players start at row 1. Item texts are GBK and are converted
    // to compare with the UTF-8 literals here.
    std::vector<std::string> Row(int row) const
    {
        std::vector<std::string> texts;
        const CColumnListCtrl& list = *panel.ResultsList();
        for (int c = 0; c < list.columnCount(); ++c)
            texts.push_back(plat::GbkToUtf8(list.GetItemText(row, c)));
        return texts;
    }
    // Paints first, so a holder set just before is already in the buffer, then compares a single
    // pixel, four below the top edge at half width.
    bool HeaderShows(int v, const plat::Bitmap& picture)
    {
        panel.PaintNow();
        const RECT r = panel.GetColumnRect(v);
        const QImage shown =
            panel.BackBuffer().copy(r.left, r.top, r.right - r.left, r.bottom - r.top);
        // The header's middle is opaque: it shows exactly the picture there.
        return shown.pixel(shown.width() / 2, 4) == picture.Image().pixel(picture.Width() / 2, 4);
    }

    paneltest::TempDir dir;
    PanelApp app{dir};
    plat::UiPump pump;
    Table table;
    // Last member, so it goes before the table and the application it works with.
    CTableView2 panel;
};

TEST_F(SidePanel, TakenCardsStaySortedAndAFullColumnIgnoresTheSeventeenth)
{
    const std::vector<int> arriving = {5,  49, 26, 38, 9,  30, 31, 32,
                                       33, 34, 35, 36, 37, 27, 28, 29};
    for (const int card : arriving)
        panel.AddTakenCard(1, card);
    std::vector<int> expected = arriving;
    // Sorting through reverse iterators gives descending order, the order the column keeps.
    std::sort(expected.rbegin(), expected.rend());
    EXPECT_EQ(Column(1), expected);
    int x = 0, y = 0;
    EXPECT_EQ(panel.GetFreeCell(1, x, y), -1);
    // 21 is lower than every card in the column and would belong at its end, where no cell is
    // left; it is dropped and pushes nothing out.
    panel.AddTakenCard(1, 21);
    EXPECT_EQ(Column(1), expected);
    EXPECT_EQ(panel.FindTakenCard(21), -1);
    EXPECT_EQ(panel.FindTakenCard(49), 0);
    // Cells under the 50 x 20 headers of a 250-wide panel: gap 10, column 0 from x 10.
    EXPECT_EQ(panel.GetFreeCell(0, x, y), 0);
    // A 20 pixel wide cell is centred under its 50 pixel header, which gives 25.
    EXPECT_EQ(x, 10 + (50 - 20) / 2);
    EXPECT_EQ(y, 20);
    // Nothing from outside the grid's range lands.
    panel.AddTakenCard(0, 52);
    panel.AddTakenCard(4, 3);
    panel.AddTakenCard(-1, 3);
    EXPECT_TRUE(Column(0).empty());
    panel.ClearTakenCards();
    EXPECT_TRUE(Column(1).empty());
}

TEST_F(SidePanel, ARestoredDealIsCheckedSortedAndWrittenBack)
{
    app.Room().SetRoomOptions(0x10);
    PutTaken(0, 3, {5, 40, 27});                         // chair 0 sits at view position 1
    // One more than the 16 slots: the whole column is refused, not cut to 16.
    PutTaken(1, 17, {});                                 // more than a column holds
    // The valid 12 is not kept either; one bad card empties the column.
    PutTaken(3, 2, {12, 60});                            // a card that is none
    app.State().Set(offsetof(Snapshot, queenPlayer), 7); // no chair
    app.State().Set(offsetof(Snapshot, jackPlayer), 1);  // view position 2
    app.SetResumingGame(1);
    // The checks follow at once, so the restored deal must be in place when this call returns.
    SendMessage(panel.Handle(), WM_GAME_ROOMENTERED, 0, 0);

    EXPECT_EQ(Column(1), (std::vector<int>{40, 27, 5}));
    EXPECT_EQ((std::vector<int>{Taken(0, 0), Taken(0, 1), Taken(0, 2)}),
              (std::vector<int>{40, 27, 5}));
    EXPECT_TRUE(Column(2).empty());
    EXPECT_TRUE(Column(0).empty());
    EXPECT_EQ(Taken(3, 1), 60); // a dropped chair's record is left as it came
    // Chair 7 leaves the pig without a holder, and the table is not told about a pig at all, as
    // the recorded calls show.
    EXPECT_EQ(panel.PigHolder(), -1);
    EXPECT_EQ(panel.SheepHolder(), 2);
    EXPECT_EQ(table.calls, (std::vector<std::string>{"sheep 2", "marks"}));
}

TEST_F(SidePanel, HoldersHeadersAreLit)
{
    struct Case {
        const char* name;
        int options;
        bool sheepLit;
    } cases[] = {{"pig and sheep room", 0x10, true}, {"other room", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.Room().SetRoomOptions(c.options);
        panel.SetPigHolder(1);
        panel.SetSheepHolder(3);
        EXPECT_TRUE(HeaderShows(1, table.lit[1]));
        // The pig's header lights up in both rooms, the sheep's only with option 0x10. The sheep's
        // holder is still 3 from the first round when the second starts, so the plain header there
        // is due to the room option.
        EXPECT_TRUE(HeaderShows(3, c.sheepLit ? table.lit[3] : table.headers[3]));
        EXPECT_TRUE(HeaderShows(0, table.headers[0]));
        // Taking the holder away must bring the plain picture back.
        panel.SetPigHolder(-1);
        EXPECT_TRUE(HeaderShows(1, table.headers[1]));
    }
}

TEST_F(SidePanel, ResultsListShowsCompletedDealsNewestFirst)
{
    // While a deal runs, the newest title is gameCount - 1, otherwise gameCount itself. At least
    // four deal columns exist, so two completed deals leave two blank titles and five add a
    // column. With gameCount 1 and nothing running no deal is titled.
    struct Case {
        const char* name;
        int gameCount;
        int running;
        std::vector<std::string> titles;
    } cases[] = {
        {"during deal 3", 3, 1, {"用户名", "累计积分", "第2局", "第1局", "", ""}},
        {"after deal 3", 3, 0, {"用户名", "累计积分", "第3局", "第2局", "第1局", ""}},
        {"during deal 6",
         6,
         1,
         {"用户名", "累计积分", "第5局", "第4局", "第3局", "第2局", "第1局"}},
        {"first deal", 1, 0, {"用户名", "累计积分", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same panel serves all cases, so the list has to be rebuilt each time: after the
        // seven columns of deal 6 the last case expects six again.
        app.State().Set(offsetof(Snapshot, gameCount), c.gameCount);
        app.running = c.running;
        SendMessage(panel.Handle(), WM_GAME_ROOMENTERED, 0, 0);
        EXPECT_EQ(Row(0), c.titles);
        // Chairs 0, 1 and 2 have names; chair 3's seat is empty and gets no row.
        ASSERT_EQ(panel.ResultsList()->GetItemCount(), 4);
        EXPECT_EQ(Row(1)[0], "bob");
        EXPECT_EQ(Row(2)[0], "carol");
        EXPECT_EQ(Row(3)[0], "alice");
        EXPECT_EQ(Row(3)[1], "0");
        // In the panel's top-left corner, as wide as the panel, seven rows of 18 pixels.
        EXPECT_EQ(panel.ResultsList()->geometry(), QRect(0, 0, kPanelW, 7 * 19));
        EXPECT_EQ(panel.ResultsList()->iconSize().height(), 18);
    }
    panel.show();
    panel.grab().save(
        QString::fromStdString(std::string(RUVO_TEST_OUTPUT) + "/side-panel-results.png"));
}

TEST_F(SidePanel, ADealNumberBeyondTheScoreTableIsBounded)
{
    app.State().Set(offsetof(Snapshot, gameCount), 1 << 30);
    SendMessage(panel.Handle(), WM_GAME_ROOMENTERED, 0, 0);
    // The two fixed columns plus at most 99 deals, however large the number in the state. The list
    // then holds no rows, not even the titles.
    EXPECT_EQ(panel.ResultsList()->columnCount(), 2 + 99);
    EXPECT_EQ(panel.ResultsList()->GetItemCount(), 0);
    // The largest int must come back unchanged, so no step may add to it.
    EXPECT_EQ(client::ResultsDealNumber(0x7FFFFFFF, false), 0x7FFFFFFF);
    // The name column is wide enough for the longest seated full name, never below 75.
    EXPECT_EQ(panel.ResultsList()->columnWidth(0), 75);
    std::copy_n("a-long-name-of-21-byte", 22, app.Room().MutablePlayer(0)->name);
    SendMessage(panel.Handle(), WM_GAME_ROOMENTERED, 0, 0);
    // 22 characters at 7 pixels each make 154, above the minimum of 75.
    EXPECT_EQ(panel.ResultsList()->columnWidth(0), 7 * 22);
}

TEST_F(SidePanel, WithoutATableOnlyTheBackgroundIsDrawn)
{
    // Neither SetTable nor OnInitialUpdate is called, so no pictures are available when it paints.
    CTableView2 bare;
    bare.resize(kPanelW, kPanelH);
    bare.AddTakenCard(0, 49);
    bare.SetPigHolder(0);
    bare.PaintNow();
    const QImage& shown = bare.BackBuffer();
    // (125, 10) is at header height, and (30, 25) lies in the first cell of column 0, which starts
    // at (25, 20) and would show card 49 if it were drawn. The other two are opposite corners.
    for (const QPoint p : {QPoint(0, 0), QPoint(125, 10), QPoint(30, 25), QPoint(249, 249)})
        EXPECT_EQ(plat::FromQRgb(shown.pixel(p)), CTableView2::kBackground)
            << p.x() << "," << p.y();
    // The grid keeps its cards without a table; only the drawing is left out.
    EXPECT_EQ(bare.FindTakenCard(49), 0);
}

// A deal under room option 0x10 with cards in every column, the pig and sheep holders lit.
TEST_F(SidePanel, PictureOfTakenCards)
{
    app.Room().SetRoomOptions(0x10);
    const std::array<std::vector<int>, 4> columns = {
        {{49, 38, 37, 30, 26}, {9, 21, 35, 36}, {27, 28, 29, 31, 32, 33, 34}, {}}};
    for (int v = 0; v < 4; ++v)
        for (const int card : columns[v])
            panel.AddTakenCard(v, card);
    // Cards 0, 3, ... 45 fill all 16 cells of the last column. Some also lie in other columns,
    // which is fine here because columns are filled independently.
    for (int card = 0; card < 16; ++card)
        panel.AddTakenCard(3, card * 3);
    panel.SetPigHolder(0);
    panel.SetSheepHolder(1);
    panel.RedrawHeaders();
    panel.PaintNow();
    const QImage picture = panel.BackBuffer();
    EXPECT_TRUE(
        picture.save(QString::fromStdString(std::string(RUVO_TEST_OUTPUT) + "/side-panel.png")));
    // The background shows between the columns and the miniatures cover their cells.
    EXPECT_EQ(plat::FromQRgb(picture.pixel(2, 100)), CTableView2::kBackground);
    int x = 0, y = 0;
    // The first free cell comes right after the seventh card, so the strip 15 pixels high above it
    // belongs to that card. One pixel unlike the background is enough.
    panel.GetFreeCell(2, x, y);
    bool drawn = false;
    for (int dy = 0; dy < 15 && !drawn; ++dy)
        for (int dx = 0; dx < 20 && !drawn; ++dx)
            drawn = plat::FromQRgb(picture.pixel(x + dx, y - 15 + dy)) != CTableView2::kBackground;
    EXPECT_TRUE(drawn);
}

} // namespace
