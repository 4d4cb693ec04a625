/*
 * Runs CGameSkinManager against real skin folders and a real ruvo.ini in a temporary program
 * folder. A test writes skins with AddSkin, lets the manager find them through Load or ScanSkins,
 * and then checks the getters, the path stored in the INI or the menu filled from the list. The
 * loaded skin and the program folder are state of the whole process, so the fixture clears both
 * after each test. The menu position test at the end is a plain TEST, as it calls a static
 * function and needs no folder.
 */
#include "framework/GameSkinManager.h"

#include <filesystem>

#include <gtest/gtest.h>

#include <QImage>

#include "controls/MenuTemplates.h"
#include "controls/OwnerDrawMenu.h"
#include "platform/core/Paths.h"
#include "platform/core/Profile.h"
#include "platform/core/Text.h"
#include "platform/gui/SkinLib.h"
#include "tests/platform/core/TempDir.h"

namespace
{

// A program folder of its own with a skins/ tree; the game's INI is ruvo.ini beside it.
class SkinTree : public ::testing::Test
{
protected:
    SkinTree()
        : skins(dir.Path() + "/skins/")
        , ini(dir.File("ruvo.ini"))
        , manager(ini)
    {
        plat::SetProgramDir(dir.Path());
        std::filesystem::create_directories(skins);
    }
    ~SkinTree() override
    {
        // The loaded skin is seen through free functions such as plat::SkinLoaded, so one left
        // loaded would show up in the next test.
        manager.Unload();
        plat::SetProgramDir({});
    }

    // Returns the full path of the INI in the form the manager reports, so tests compare it
    // directly. The file parameter lets a test vary the spelling of the INI's name.
    std::string AddSkin(const std::string& folder, const std::string& body,
                        const std::string& file = "skin.ini")
    {
        std::filesystem::create_directories(skins + folder);
        dir.Write("skins/" + folder + "/" + file, body);
        return skins + folder + "/" + file;
    }

    // Order matters: members are built from top to bottom, so dir exists before skins and ini take
    // their paths from it, and the manager receives a finished ini path. They are destroyed in
    // reverse, the folder last.
    TempDir dir;
    std::string skins;
    std::string ini;
    CGameSkinManager manager;
};

// Skin names are stored in GBK, while the literals in this source are UTF-8.
std::string Gbk(std::string_view utf8)
{
    return plat::Utf8ToGbk(utf8);
}

} // namespace

// The default is the folder named skin1, not the first in the list: blue is at index 0, yet Load
// takes skin1 at index 1 and writes its path to the INI.
TEST_F(SkinTree, WithoutAChoiceTheDefaultSkinIsTakenAndRemembered)
{
    const std::string skin1 = AddSkin("skin1", "[SKIN]\nName=One\n");
    AddSkin("blue", "[SKIN]\nName=Blue\n");
    EXPECT_EQ(manager.Load(), 1);
    EXPECT_EQ(manager.GetSkinPath(), skin1);
    EXPECT_EQ(GetPrivateProfileString("SKIN", "Path", "", ini), skin1);
    EXPECT_EQ(manager.GetSkinFolder(), skins + "skin1/");
    EXPECT_EQ(manager.GetCurrentSkinIndex(), 1); // blue sorts first
}

// skin1 is there too, so falling back to the default would be noticed. The INI is compared byte
// for byte, line ends included.
TEST_F(SkinTree, AChosenSkinThatExistsIsUsedWithoutRewritingTheIni)
{
    AddSkin("skin1", "");
    const std::string blue = AddSkin("blue", "");
    const std::string choice = "[SKIN]\r\nPath=" + blue + "\r\n";
    dir.Write("ruvo.ini", choice);
    manager.Load();
    EXPECT_EQ(manager.GetSkinPath(), blue);
    EXPECT_EQ(dir.Read("ruvo.ini"), choice);
}

TEST_F(SkinTree, AMissingChoiceFallsBackToTheDefaultAndThenToNoSkin)
{
    dir.Write("ruvo.ini", "[SKIN]\nPath=" + skins + "gone/skin.ini\n");
    AddSkin("skin1", "");
    manager.Load();
    EXPECT_EQ(manager.GetSkinPath(), skins + "skin1/skin.ini");

    // Now neither the default nor the folder first named in the INI exists, so Load returns 0 and
    // the getters give their empty answers: no folder and index -1.
    std::filesystem::remove_all(skins + "skin1");
    manager.Unload();
    EXPECT_EQ(manager.Load(), 0);
    EXPECT_FALSE(manager.HasSkin());
    EXPECT_FALSE(plat::SkinLoaded());
    EXPECT_EQ(manager.GetSkinFolder(), "");
    EXPECT_EQ(manager.GetCurrentSkinIndex(), -1);
}

// One table of member pointers serves twice: before Load each getter must give its fallback, after
// Load its value from the INI. The INI numbers run from 10 to 16 in table order, so a new row
// needs the next number in its place.
TEST_F(SkinTree, ReadersGiveTheSkinsValuesOrTheirDefaults)
{
    struct Reader {
        const char* name;
        int (CGameSkinManager::*get)() const;
        int fallback;
    };
    const Reader readers[] = {
        {"DlgBarBKLeftWidth", &CGameSkinManager::GetDlgBarBkLeftWidth, 0},
        {"AdvertLeft", &CGameSkinManager::GetAdvertLeft, 3},
        {"AdvertTop", &CGameSkinManager::GetAdvertTop, 3},
        {"BTNWidth", &CGameSkinManager::GetButtonWidth, 0},
        {"BTNHeight", &CGameSkinManager::GetButtonHeight, 0},
        {"VerWidth", &CGameSkinManager::GetSplitterVerWidth, 8},
        {"HorHeight", &CGameSkinManager::GetSplitterHorHeight, 6},
    };
    for (const Reader& r : readers) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ((manager.*r.get)(), r.fallback);
    }
    std::array<COLORREF, 4> colours{};
    manager.GetFrameColors(colours);
    EXPECT_EQ(colours, (std::array<COLORREF, 4>{0, 8421504, 13160660, 16777215}));

    // Odd spellings are deliberate: blanks around 11 and cloth.bmp must be trimmed, and the
    // backslash in pics\back.jpg must become a slash. The empty RightIn keeps its default
    // 13160660, while the lone 128 of RightOut fills all three channels.
    AddSkin("skin1", "[DLGBAR]\nAdvertLeft= 11 \nAdvertTop=12\nBTNWidth=13\nBTNHeight=14\n"
                     "[BitmapResource]\nDlgBarBKLeftWidth=10\nTable = cloth.bmp \n"
                     "[SPLITTER]\nVerWidth=15\nHorHeight=16\n"
                     "[JPGResource]\nBack=pics\\back.jpg\n"
                     "[FRAMECOLOR]\nLeftIn=1 2 3\nLeftOut=4 5 6\nRightIn=\nRightOut=128\n"
                     "[CommColors]\nWaitBarbg=\n");
    manager.Load();
    for (int i = 0; const Reader& r : readers) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ((manager.*r.get)(), 10 + i++);
    }
    manager.GetFrameColors(colours);
    EXPECT_EQ(colours,
              (std::array<COLORREF, 4>{RGB(1, 2, 3), RGB(4, 5, 6), 13160660, RGB(128, 128, 128)}));
    // Each caller has its own default for an empty value.
    EXPECT_EQ(manager.GetColor("CommColors", "WaitBarbg", 10201495), 10201495u);
    EXPECT_EQ(manager.GetColor("CommColors", "WaitBarbg", 4363379), 4363379u);
    EXPECT_EQ(manager.GetBitmapResourcePath("Table"), skins + "skin1/cloth.bmp");
    // A missing key gives the skin's folder, not an empty string, so a caller cannot tell by
    // emptiness that the bitmap is not named.
    EXPECT_EQ(manager.GetBitmapResourcePath("Missing"), skins + "skin1/");
    EXPECT_EQ(manager.GetJpgResourcePath("Back"), skins + "skin1/pics/back.jpg");
}

// The list is sorted, as b is created before a. SKIN.INI counts whatever its case and keeps its
// spelling in the path; a folder without an INI and a loose file in skins/ are passed over. An
// index past the end gives an empty path.
TEST_F(SkinTree, ScanListsOnlyFoldersWithASkinIni)
{
    AddSkin("b", "");
    AddSkin("a", "", "SKIN.INI");
    std::filesystem::create_directories(skins + "empty");
    dir.Write("skins/file.ini", "");
    manager.ScanSkins();
    ASSERT_EQ(manager.Skins().size(), 2u);
    EXPECT_EQ(manager.GetSkinAt(0), skins + "a/SKIN.INI");
    EXPECT_EQ(manager.GetSkinAt(1), skins + "b/skin.ini");
    EXPECT_EQ(manager.GetSkinAt(2), "");
}

TEST_F(SkinTree, TheCurrentSkinIsFoundWithoutRegardToCase)
{
    const std::string a = AddSkin("a", "");
    manager.ScanSkins();
    std::string upper = a;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The path is stored in the INI exactly as given; only the comparisons ignore case.
    manager.SetSkinPath(upper);
    EXPECT_TRUE(manager.IsCurrentSkin(a));
    EXPECT_EQ(manager.GetCurrentSkinIndex(), 0);
    EXPECT_EQ(GetPrivateProfileString("SKIN", "Path", "", ini), upper);
}

TEST_F(SkinTree, NamesDefaultAndAreCutOnACharacterBoundary)
{
    const std::string plain = AddSkin("a", "");
    std::string longName;
    // Each character takes two GBK bytes, 260 in all. The name comes back with 254 bytes, which is
    // 127 whole characters; a 255th byte would be half of the next one.
    for (int i = 0; i < 130; ++i)
        longName += Gbk("蓝");
    const std::string named = AddSkin("b", "[SKIN]\nName=" + longName + "\n");
    EXPECT_EQ(manager.GetSkinName(plain), Gbk("方案"));
    EXPECT_EQ(manager.GetSkinName(named), longName.substr(0, 254));
}

TEST_F(SkinTree, TheIconBesideTheSkinIniLoadsAtItsOwnSize)
{
    const std::string a = AddSkin("a", "");
    EXPECT_TRUE(manager.LoadSkinIcon(a).isNull());
    QImage icon(24, 24, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    ASSERT_TRUE(icon.save(QString::fromStdString(skins + "a/skin.ico"), "ico"));
    const QImage loaded = manager.LoadSkinIcon(a);
    EXPECT_EQ(loaded.size(), QSize(24, 24));
    // Overwriting the file after a good load shows that the icon is read afresh on each call, and
    // that unreadable content gives a null image just as a missing file does.
    dir.Write("skins/a/skin.ico", "not an icon");
    EXPECT_TRUE(manager.LoadSkinIcon(a).isNull());
}

namespace
{

// The parts of a menu item the tests care about. The defaulted comparison lets whole menus be
// checked with a single EXPECT_EQ.
struct MenuLine {
    UINT id;
    std::string text;
    bool checked;
    bool separator;
    friend bool operator==(const MenuLine&, const MenuLine&) = default;
};

// Flattens one menu level without entering submenus; texts become UTF-8 to match the literals
// here.
std::vector<MenuLine> Lines(const COwnerDrawMenu& menu)
{
    std::vector<MenuLine> lines;
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        const COwnerDrawMenuItem* item = menu.GetItem(i);
        lines.push_back({static_cast<UINT>(item->commandId), item->text.toStdString(),
                         (item->flags & MF_CHECKED) != 0, item->IsSeparator()});
    }
    return lines;
}

} // namespace

TEST_F(SkinTree, WithoutSkinsTheMenuOffersOnlyMoreSkins)
{
    COwnerDrawMenu menu;
    // Must be an ASSERT, since the submenu is dereferenced right after.
    ASSERT_TRUE(menu.LoadMenu(ctl::IDR_SKIN_MENU));
    manager.FillSkinMenu(*menu.GetSubMenu(0));
    EXPECT_EQ(Lines(*menu.GetSubMenu(0)),
              (std::vector<MenuLine>{{ID_SKIN_MORE, "更多皮肤...", false, false}}));
}

// A skin's command is ID_SKIN_FIRST plus its index in the scanned list. The name of a is turned
// from GBK into menu text, and b has none, so it shows the default name. Two skins, a separator
// and the closing entry make four lines.
TEST_F(SkinTree, TheMenuListsTheSkinsInIndexOrderWithTheCurrentOneChecked)
{
    AddSkin("a", "[SKIN]\nName=" + Gbk("经典") + "\n");
    const std::string b = AddSkin("b", "");
    manager.ScanSkins();
    manager.SetSkinPath(b);
    COwnerDrawMenu menu;
    ASSERT_TRUE(menu.LoadMenu(ctl::IDR_SKIN_MENU));
    manager.FillSkinMenu(*menu.GetSubMenu(0));
    const std::vector<MenuLine> lines = Lines(*menu.GetSubMenu(0));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], (MenuLine{ID_SKIN_FIRST, "经典", false, false}));
    EXPECT_EQ(lines[1], (MenuLine{ID_SKIN_FIRST + 1, "方案", true, false}));
    EXPECT_TRUE(lines[2].separator);
    EXPECT_EQ(lines[3], (MenuLine{ID_SKIN_MORE, "更多皮肤...", false, false}));
}

TEST_F(SkinTree, OnlySkinsTheFrameCanChooseEnterTheMenu)
{
    // Two skins more than the menu takes. Counting from 100 keeps the names equally long, so they
    // sort in the order of their numbers.
    for (int i = 0; i < kMaxMenuSkins + 2; ++i)
        AddSkin("s" + std::to_string(100 + i), "");
    manager.ScanSkins();
    COwnerDrawMenu menu;
    ASSERT_TRUE(menu.LoadMenu(ctl::IDR_SKIN_MENU));
    manager.FillSkinMenu(*menu.GetSubMenu(0));
    const COwnerDrawMenu& level = *menu.GetSubMenu(0);
    // This 2 is not the surplus above but the separator and the entry for more skins, which follow
    // the kMaxMenuSkins skins.
    ASSERT_EQ(level.GetMenuItemCount(), kMaxMenuSkins + 2);
    EXPECT_EQ(level.GetMenuItemID(kMaxMenuSkins - 1), static_cast<UINT>(ID_SKIN_LAST));
}

TEST_F(SkinTree, SwitchingTakesTheNewSkinsValues)
{
    AddSkin("skin1", "[SPLITTER]\nVerWidth=20\n");
    const std::string b = AddSkin("b", "[SPLITTER]\nVerWidth=30\n");
    manager.Load();
    EXPECT_EQ(manager.GetSplitterVerWidth(), 20);
    // The choice is first held apart, then made the current path, and then SkinSwitch loads it.
    // After these steps the getters, the platform's skin folder and the INI all agree on b.
    manager.SetChosenSkinPath(b);
    manager.SetSkinPath(manager.GetChosenSkinPath());
    EXPECT_EQ(SkinSwitch(manager.GetSkinPath(), 1), 1);
    EXPECT_EQ(manager.GetSplitterVerWidth(), 30);
    EXPECT_EQ(plat::SkinFolder(), skins + "b/");
    EXPECT_EQ(GetPrivateProfileString("SKIN", "Path", "", ini), b);
}

TEST(CGameSkinManager, TheMenuOffsetArrivesByValue)
{
    const RECT frame{100, 50, 900, 700};
    // x is the smaller of the frame's right edge and the width passed: 900 against 1920, then 800
    // against 800. y is the top plus the offset, 50 + 30 = 80. The offset travels in an unsigned
    // WPARAM, so -10 must be read back as signed to give 40.
    EXPECT_EQ(CGameSkinManager::SkinMenuPoint(frame, 1920, 30), (POINT{900, 80}));
    EXPECT_EQ(CGameSkinManager::SkinMenuPoint(frame, 800, 0), (POINT{800, 50}));
    EXPECT_EQ(CGameSkinManager::SkinMenuPoint(frame, 1920, static_cast<WPARAM>(-10)),
              (POINT{900, 40}));
}
