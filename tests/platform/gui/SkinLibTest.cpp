/*
 * Runs the skin functions against small skins written into a temporary folder, then checks the
 * skin folder named by the build. SkinLoad and SkinSwitch set one skin for the whole process, and
 * the lookups by name, by colour number and by window handle answer from it, so a test that loads
 * a skin must unload it again. Painting is checked through pixels of a window's back buffer, read
 * after the window has been made to paint. The last test also draws the bitmaps it loads onto one
 * sheet and saves that as a picture.
 */
#include "platform/gui/SkinLib.h"

#include <gtest/gtest.h>

#include <QImage>

#include "GuiTestApp.h"
#include "platform/gui/Blit.h"
#include "platform/gui/PngImage.h"
#include "platform/gui/Wnd.h"
#include "tests/platform/core/TempDir.h"

namespace
{

// The picture has one flat colour, so a single pixel identifies it later. The format is passed as
// "BMP" and does not depend on how the name is spelled. ASSERT_TRUE leaves this helper alone on
// failure; the calling SetUp goes on.
void SaveBmp(const TempDir& dir, const std::string& name, QRgb colour, int w = 4, int h = 3)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(QString::fromStdString(dir.File(name)), "BMP"));
}

// gtest builds a new fixture for each test, so each gets its own folder, and files one test adds
// are not there for the next.
class SkinLibTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plat_test::GuiApp();
        // The entries differ on purpose: TableCloth has blanks around its value, Sheep leads out
        // of the folder, Color3 has one number in place of three. Pig has no entry, so it can be
        // found by its file name alone.
        m_dir.Write("skin.ini", "[BitmapResource]\r\n"
                                "TableCloth = cloth.bmp \r\n"
                                "Sheep=../outside.bmp\r\n"
                                "DialogBK=dlg.bmp\r\n"
                                "[SkinColors]\r\n"
                                "Color2=10 20 30\r\n"
                                "Color3=128\r\n");
        // At 8x8 the cloth differs in size from the 4x3 default, so a width of 8 proves that this
        // picture was returned.
        SaveBmp(m_dir, "cloth.bmp", qRgb(0, 100, 0), 8, 8);
        SaveBmp(m_dir, "Pig.BMP", qRgb(200, 0, 0));
        SaveBmp(m_dir, "dlg.bmp", qRgb(1, 2, 3));
    }
    // gtest calls this even when an ASSERT ended the test body early, so the process-wide skin
    // does not reach the next test. The folder is still there at this point, as m_dir is destroyed
    // later.
    void TearDown() override { SkinUnload(); }
    TempDir m_dir;
};

} // namespace

TEST_F(SkinLibTest, GivesNamedBitmapsAndColoursOfTheSkin)
{
    ASSERT_EQ(1, SkinLoad(m_dir.File("SKIN.INI"), 1)) << "the name matches without case";
    EXPECT_TRUE(plat::SkinLoaded());
    EXPECT_EQ(m_dir.Path() + "/", plat::SkinFolder());

    const plat::Bitmap cloth = skinppGetBitmapRes("TableCloth");
    ASSERT_FALSE(cloth.IsNull());
    EXPECT_EQ(8, cloth.Width());
    EXPECT_EQ(RGB(0, 100, 0), cloth.GetPixel(0, 0));
    EXPECT_EQ(RGB(200, 0, 0), skinppGetBitmapRes("pig").GetPixel(0, 0)) << "found by file name";
    EXPECT_TRUE(skinppGetBitmapRes("Sheep").IsNull()) << "a file outside the folder";
    EXPECT_TRUE(skinppGetBitmapRes("TopPan0").IsNull());
    EXPECT_TRUE(skinppGetBitmapRes(nullptr).IsNull());

    // Color2 gives red, green and blue. The single 128 of Color3 serves for all three channels,
    // and colour 9, which has no entry, falls back to the grey 240.
    EXPECT_EQ(RGB(10, 20, 30), SkinGetColor(2));
    EXPECT_EQ(RGB(128, 128, 128), SkinGetColor(3));
    EXPECT_EQ(RGB(240, 240, 240), SkinGetColor(9));
}

TEST_F(SkinLibTest, WithoutASkinEverythingHasItsDefault)
{
    EXPECT_EQ(0, SkinLoad(m_dir.File("missing/skin.ini"), 1));
    EXPECT_FALSE(plat::SkinLoaded());
    // A skin.ini far beyond any skin's size is no skin either.
    m_dir.Write("huge.ini", "[SkinColors]\r\nColor2=1 2 3\r\n" + std::string(2 << 20, ';'));
    // The padding is 2 << 20 = 2,097,152 bytes. The colour line stands before it and is well
    // formed, so reading just the start of the file would yield 1 2 3; the grey expected below
    // shows that nothing was taken.
    EXPECT_EQ(0, SkinLoad(m_dir.File("huge.ini"), 1));
    EXPECT_FALSE(plat::SkinLoaded());
    EXPECT_TRUE(skinppGetBitmapRes("TableCloth").IsNull());
    EXPECT_EQ(RGB(240, 240, 240), SkinGetColor(2));
}

TEST_F(SkinLibTest, DialogsThatAskAreErasedInTheSkinAndSwitchingRedraws)
{
    plat::Wnd dialog;
    // The window is larger than the 4x3 dlg.bmp. Pixel (5, 5) lies outside a single copy of it, so
    // it gets the picture's colour only if the picture is repeated.
    dialog.resize(10, 10);
    ASSERT_EQ(1, SkinLoad(m_dir.File("skin.ini"), 1));
    skinppSetDialogEraseBkgnd(dialog.Handle(), 1);
    dialog.Invalidate();
    dialog.UpdateWindow();
    EXPECT_EQ(plat::ToQRgb(RGB(1, 2, 3)), dialog.BackBuffer().pixel(5, 5)) << "DialogBK tiled";

    // Another skin without DialogBK: its colour 2; the switch redraws the window by itself.
    TempDir other;
    other.Write("skin.ini", "[SkinColors]\nColor2=50 60 70\n");
    // No Invalidate or UpdateWindow follows, so the new colour can be in the back buffer only if
    // the switch itself made the window paint.
    ASSERT_EQ(1, SkinSwitch(other.File("skin.ini"), 1));
    EXPECT_EQ(plat::ToQRgb(RGB(50, 60, 70)), dialog.BackBuffer().pixel(5, 5));

    // The second skin is still loaded here. Grey 240 instead of its 50 60 70 shows that the window
    // no longer takes its background from the skin.
    skinppSetDialogEraseBkgnd(dialog.Handle(), 0);
    dialog.Invalidate();
    dialog.UpdateWindow();
    EXPECT_EQ(plat::ToQRgb(RGB(240, 240, 240)), dialog.BackBuffer().pixel(5, 5));
}

TEST_F(SkinLibTest, KeepsAWindowsBackgroundPicture)
{
    plat::Bitmap picture(3, 3, RGB(9, 9, 9));
    plat::Dc dc(picture);
    // 42 is a bare number with no window made for it: the picture is stored under the handle's
    // value, and SkinBeforeHide drops it by the same value.
    skinppSetBackgroundDC(42, dc);
    EXPECT_EQ(plat::ToQRgb(RGB(9, 9, 9)), plat::SkinBackgroundOf(42).pixel(1, 1));
    SkinBeforeHide(42);
    EXPECT_TRUE(plat::SkinBackgroundOf(42).isNull());

    // A window's own back buffer is shown as it stands, and drawing on into it copies nothing.
    plat::Wnd window;
    window.resize(10, 10);
    window.Invalidate();
    window.UpdateWindow();
    {
        plat::Dc own(window.BackBuffer());
        own.FillSolidRect(RECT{0, 0, 10, 10}, RGB(4, 5, 6));
        skinppSetBackgroundDC(window.Handle(), own);
        // This pixel is drawn after the background was handed over, so finding it in the result
        // proves that the buffer is shared and no earlier state was kept.
        own.FillSolidRect(RECT{0, 0, 1, 1}, RGB(7, 8, 9));
    }
    const QImage shown = plat::SkinBackgroundOf(window.Handle());
    // QImage shares its pixels until one holder writes to them. Equal addresses mean that neither
    // side was given a copy of its own; constBits is used because bits() could itself cause one.
    EXPECT_EQ(shown.constBits(), window.BackBuffer().constBits());
    EXPECT_EQ(plat::ToQRgb(RGB(7, 8, 9)), shown.pixel(0, 0));
    EXPECT_EQ(plat::ToQRgb(RGB(4, 5, 6)), shown.pixel(5, 5));
}

// The skin the program ships: every name the program asks for is there, with the sizes and
// key colours the table relies on. Its pictures are laid out on a sheet for review.
TEST(DefaultSkin, HoldsEveryNamedBitmapAndTableFile)
{
    plat_test::GuiApp();
    const std::string dir = RUVO_DEFAULT_SKIN_DIR;
    ASSERT_EQ(1, SkinLoad(dir + "/skin.ini", 1));
    std::vector<std::string> names = {
        "SplitterVerBK", "SplitterHorBK", "OperateBK", "CornerRightTop",
        "TableCloth",    "Sheep",         "Pig",       "CommDlgBK"};
    // For i = 1 this adds "TopPan1" and "TopPan11", so the list grows from 8 names to 16.
    for (int i = 0; i < 4; ++i) {
        names.push_back("TopPan" + std::to_string(i));
        names.push_back("TopPan" + std::to_string(i) + std::to_string(i));
    }
    plat::Bitmap sheet(640, 520, RGB(0, 64, 0));
    plat::Dc dc(sheet);
    int x = 4, y = 4, rowHeight = 0;
    // Fills the sheet in rows with gaps of 4 pixels. A picture 250 wide at x = 400 would end at
    // 650, past the 640 of the sheet, so it starts a new row at x = 4, below the tallest picture
    // of the row before.
    auto place = [&](const plat::Bitmap& b, COLORREF key) {
        if (x + b.Width() > sheet.Width()) {
            x = 4;
            y += rowHeight + 4;
            rowHeight = 0;
        }
        TransparentBltDC(dc, x, y, b.Width(), b.Height(), b, 0, 0, key);
        x += b.Width() + 4;
        rowHeight = std::max(rowHeight, b.Height());
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const plat::Bitmap b = skinppGetBitmapRes(name.c_str());
        ASSERT_FALSE(b.IsNull());
        // With key 0, pure black pixels of these bitmaps are left out and the green of the sheet
        // shows there.
        place(b, 0);
    }
    struct File {
        const char* name;
        int w, h;
    };
    const File files[] = {
        {"ready.bmp", 86, 39},        {"shuzhuang.bmp", 24, 229}, {"shuxian.bmp", 24, 229},
        {"hengzhuang.bmp", 229, 24},  {"hengxian.bmp", 229, 24},  {"tg.bmp", 250, 35},
        {"cannotthrow.bmp", 278, 23}, {"wait.bmp", 260, 45},      {"result.bmp", 250, 235}};
    for (const File& f : files) {
        SCOPED_TRACE(f.name);
        // These are opened by path and not through the skin's name lookup, so the file names must
        // match as written.
        const plat::Bitmap b = plat::LoadBitmapFile(dir + "/" + f.name);
        ASSERT_FALSE(b.IsNull());
        EXPECT_EQ(f.w, b.Width());
        EXPECT_EQ(f.h, b.Height());
        EXPECT_EQ(RGB(255, 0, 255), b.GetPixel(0, 0)) << "the corners are the key colour";
        place(b, RGB(255, 0, 255));
    }
    const File pngs[] = {{"logo.png", 390, 375},  {"cardq.png", 26, 20},  {"cardj.png", 26, 20},
                         {"card10.png", 26, 20},  {"carda.png", 26, 20},  {"liangpai.png", 178, 30},
                         {"manguan.png", 70, 55}, {"manhong.png", 70, 55}};
    for (const File& f : pngs) {
        SCOPED_TRACE(f.name);
        plat::PngImage png;
        ASSERT_TRUE(png.LoadFile(dir + "/" + f.name));
        EXPECT_EQ(f.w, png.Width());
        EXPECT_EQ(f.h, png.Height());
        // The logo, 390 wide, is checked but kept off the sheet; the others are at most 178 wide.
        if (f.w < 300) {
            place(png.ToBitmap(RGB(255, 0, 255)), RGB(255, 0, 255));
        }
    }
    // This test has no fixture to unload the skin for it. The sheet is a bitmap of its own and can
    // still be saved afterwards.
    SkinUnload();
    EXPECT_TRUE(sheet.Image().save(QStringLiteral(RUVO_SKIN_SHEET_OUT)));
}
