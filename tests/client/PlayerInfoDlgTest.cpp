/*
 * Feeds hand-built player records to the player card dialog and reads the answers back from its
 * edit controls, its portrait image and its visibility. Each test gets a fresh folder, application
 * and dialog from the fixture; within a test the one dialog is refilled by further SetPlayer
 * calls, so old contents must give way to new ones.
 */
#include "client/PlayerInfoDlg.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QLineEdit>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Resources.h"
#include "platform/gui/UiPump.h"
#include "tests/client/PanelApp.h"

namespace
{

using roombytes::PutI32;
using roombytes::PutText;

// Zero defaults let a case name just the counts it is about.
struct Counts {
    int silver = 0;
    int won = 0;
    int lost = 0;
    int drawn = 0;
    int drops = 0;
};

// A record laid out at the hall's offsets, independent of the reader.
std::vector<std::uint8_t> Record(const Counts& c, int portrait = 0)
{
    // "张三" and the level "秀才" in GBK.
    std::vector<std::uint8_t> b = roombytes::PlayerBytes(
        {.userId = 5002, .chair = 0, .name = "\xD5\xC5\xC8\xFD", .nickname = "zs"});
    PutI32(b, 72, portrait);
    PutI32(b, 80, c.silver);
    PutText(b, 88, "\xD0\xE3\xB2\xC5");
    PutI32(b, 104, 1234);
    PutI32(b, 108, 56);
    PutI32(b, 112, c.drops);
    PutI32(b, 116, 3);
    PutI32(b, 120, c.won);
    PutI32(b, 124, c.lost);
    PutI32(b, 128, c.drawn);
    PutI32(b, 160, 1);
    PutText(b, 192, "bob");
    return b;
}

class PlayerCard : public testing::Test
{
protected:
    std::string Text(int id)
    {
        auto* edit = qobject_cast<QLineEdit*>(plat::FindControl(&dlg, id));
        return edit ? edit->text().toStdString() : "<none>";
    }

    // Declaration order matters: the application takes the folder in its constructor, and the
    // dialog is built last and destroyed first, while application and folder still exist.
    paneltest::TempDir dir;
    paneltest::PanelApp app{dir};
    plat::UiPump pump;
    CPlayerInfoDlg dlg;
};

TEST_F(PlayerCard, ShowsTheRecordsTexts)
{
    struct Case {
        const char* name;
        Counts counts;
        std::map<int, std::string> texts;
    } cases[] = {
        {"no games", {.silver = 500}, {{1048, "0.00%"}, {1053, "100%"}, {1044, "500两"}}},
        {"three of four won, one drop",
         {.silver = 204800, .won = 3, .lost = 1, .drops = 1},
         {{1048, "25.00%"}, {1053, "75.00%"}, {1043, "董事"}}},
        {"a third", {.won = 1, .lost = 1, .drawn = 1}, {{1053, "33.33%"}, {1052, "1"}}},
        {"debts", {.silver = -500}, {{1043, "负债"}, {1044, "-500两"}}},
    };
    // Percentages are taken of won + lost + drawn: with 3 + 1 + 0 games, one drop gives 25.00% and
    // three wins 75.00%. With no games there is nothing to divide by, and 1053 shows "100%"
    // without decimals.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dlg.SetPlayer(Record(c.counts));
        for (const auto& [id, text] : c.texts)
            EXPECT_EQ(Text(id), text) << id;
        EXPECT_EQ(Text(1040), "张三");
        EXPECT_EQ(Text(1042), "zs");
        EXPECT_EQ(Text(1047), "秀才");
        EXPECT_EQ(Text(1049), "1234");
        EXPECT_EQ(Text(1045), "56");
        EXPECT_EQ(Text(1046), "3");
        EXPECT_EQ(Text(1054), "是");
        EXPECT_EQ(Text(1055), "");
        EXPECT_EQ(Text(1056), "bob");
    }
    // A short record changes nothing.
    dlg.SetPlayer(std::vector<std::uint8_t>(319, 0));
    // The 319 zero bytes are refused as a whole; had they been read, the name from the last case
    // would be gone.
    EXPECT_EQ(Text(1040), "张三");
    dlg.show();
    dlg.PaintNow();
    dlg.grab().save(QString::fromStdString(std::string(RUVO_TEST_OUTPUT) + "/player-card.png"));
}

TEST_F(PlayerCard, AMissingPortraitShowsIcon151)
{
    const std::vector<std::uint8_t> icon = plat::ReadResource(plat::ResourceKind::Icon, 151);
    ASSERT_FALSE(icon.empty());
    // No file for portrait 9 exists in the temporary folder yet, so the icon has to step in.
    dlg.SetPlayer(Record({}, 9));
    EXPECT_EQ(dlg.Portrait(), QImage::fromData(icon.data(), static_cast<int>(icon.size())));
    // A portrait file is shown with its mask colour cut out.
    const std::filesystem::path faces = dir.Path() / "Share/Image/portrait";
    std::filesystem::create_directories(faces);
    // The bitmap is all mask colour but for one pixel, so one image shows both the cut-out and
    // what is kept.
    plat::Bitmap own(32, 32, CPlayerInfoDlg::kPortraitMask);
    own.SetPixel(16, 16, RGB(10, 20, 30));
    ASSERT_TRUE(own.Image().save(QString::fromStdString((faces / "9_0.bmp").string()), "BMP"));
    // The same record again: the file must be looked for anew, not the earlier icon kept.
    dlg.SetPlayer(Record({}, 9));
    EXPECT_EQ(qAlpha(dlg.Portrait().pixel(0, 0)), 0);
    EXPECT_EQ(dlg.Portrait().pixel(16, 16), qRgb(10, 20, 30));
}

TEST_F(PlayerCard, EscapeAndTheCloseLinkHideItWithoutEndingIt)
{
    dlg.show();
    SendMessage(dlg.Handle(), WM_COMMAND, IDCANCEL, 0);
    EXPECT_FALSE(dlg.isVisible());
    dlg.show();
    SendMessage(dlg.Handle(), WM_COMMAND, CPlayerInfoDlg::kCloseId, 0);
    EXPECT_FALSE(dlg.isVisible());
    // Hidden is not destroyed, which is why the second show() above could reuse the dialog.
    EXPECT_FALSE(dlg.IsDestroyed());
}

} // namespace
