// The default skin as the build draws it: every picture the program asks of it is there, has the
// size the program draws it at, and uses its key colour only around its shape.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "framework/GameSkinManager.h"
#include "platform/core/Profile.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/SkinLib.h"

namespace
{

constexpr COLORREF kMagenta = 0xFF00FF;
constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kWhite = 0xFFFFFF;
// The result dialog and the exposure bar are layered windows that cut out the button face.
constexpr COLORREF kButtonFace = RGB(236, 233, 216);

struct Picture {
    std::string file;
    std::optional<COLORREF> key; // none: drawn whole (or with its alpha)
    int width = 0;               // 0: any size
    int height = 0;
    // A layered picture may not hold one button-face pixel, because the window would cut a hole
    // there.
    bool layered = false;
};

const std::string kSkin = RUVO_DEFAULT_SKIN_DIR;

// Pairs each file with its key colour and, where the program relies on one, its exact size. The
// loop adds two headers per seat: for i = 2 these are TopPan2.bmp and TopPan22.bmp.
std::vector<Picture> Pictures()
{
    std::vector<Picture> list = {
        {"TableCloth.bmp", std::nullopt},
        {"SplitterVerBK.bmp", std::nullopt},
        {"SplitterHorBK.bmp", std::nullopt},
        {"OperateBK.bmp", std::nullopt},
        {"CornerRightTop.bmp", std::nullopt},
        {"DialogBK.bmp", std::nullopt},
        {"CommDlgBK.bmp", std::nullopt},
        {"Pig.bmp", kBlack},
        {"Sheep.bmp", kBlack},
        {"ready.bmp", kMagenta, 86, 39},
        {"shuxian.bmp", kMagenta, 24, 229},
        {"shuzhuang.bmp", kMagenta, 24, 229},
        {"hengxian.bmp", kMagenta, 229, 24},
        {"hengzhuang.bmp", kMagenta, 229, 24},
        {"tg.bmp", kMagenta, 250, 35},
        {"cannotthrow.bmp", kMagenta, 278, 23},
        {"wait.bmp", kMagenta, 260, 45},
        {"result.bmp", kMagenta, 250, 235, true},
        {"liangpai.png", kWhite, 178, 30, true},
        {"manguan.png", std::nullopt, 70, 55},
        {"manhong.png", std::nullopt, 70, 55},
        {"cardq.png", std::nullopt},
        {"cardj.png", std::nullopt},
        {"card10.png", std::nullopt},
        {"carda.png", std::nullopt},
    };
    for (int i = 0; i < 4; ++i) {
        list.push_back({"TopPan" + std::to_string(i) + ".bmp", kBlack});
        list.push_back({"TopPan" + std::to_string(i) + std::to_string(i) + ".bmp", kBlack});
    }
    list.push_back({"logo.png", std::nullopt});
    return list;
}

// Key pixels that the outside cannot reach through other key pixels would be holes in the
// shape; the shape itself must not be empty.
int EnclosedKeyPixels(const plat::Bitmap& b, COLORREF key)
{
    const int w = b.Width(), h = b.Height();
    // One flag per pixel, row by row. After the fill, a set flag means a key pixel that is joined
    // to the picture's edge.
    std::vector<char> seen(static_cast<std::size_t>(w) * h, 0);
    std::deque<std::pair<int, int>> todo;
    const auto push = [&](int x, int y) {
        // The bounds tests must come first, since they guard both the index into seen and
        // GetPixel. Setting the flag when a pixel is queued, not when it is taken out, keeps it
        // from being queued twice.
        if (x < 0 || y < 0 || x >= w || y >= h || seen[y * w + x] || b.GetPixel(x, y) != key)
            return;
        seen[y * w + x] = 1;
        todo.emplace_back(x, y);
    };
    // The fill starts from all four edges, because the shape may split the outside into separate
    // areas. Corners are offered twice and the second offer is dropped.
    for (int x = 0; x < w; ++x)
        push(x, 0), push(x, h - 1);
    for (int y = 0; y < h; ++y)
        push(0, y), push(w - 1, y);
    while (!todo.empty()) {
        const auto [x, y] = todo.front();
        todo.pop_front();
        // Only side neighbours are followed. A key pixel that touches the outside just at a corner
        // therefore counts as enclosed.
        push(x + 1, y), push(x - 1, y), push(x, y + 1), push(x, y - 1);
    }
    // In a 3x3 picture whose only key pixel is the centre, the fill never starts and the result is
    // 1. If the middle pixel of the top row has the key too, the centre is reached and the result
    // is 0.
    int enclosed = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            enclosed += !seen[y * w + x] && b.GetPixel(x, y) == key;
    return enclosed;
}

int CountColour(const plat::Bitmap& b, COLORREF colour)
{
    int n = 0;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            n += b.GetPixel(x, y) == colour;
    return n;
}

// The second check is needed because a picture made up entirely of the key passes the first: every
// pixel is reachable, so none is enclosed. At 3x3 its count is 9, which is not less than 9. A
// picture without any key pixel passes both.
void CheckKeyed(const plat::Bitmap& b, COLORREF key)
{
    EXPECT_EQ(EnclosedKeyPixels(b, key), 0);
    EXPECT_LT(CountColour(b, key), b.Width() * b.Height());
}

TEST(DefaultSkin, EveryPictureIsThereAtItsSizeWithItsKeyOnlyOutside)
{
    // A sheet of every picture on the felt, keys cut out, for review.
    QImage sheet(620, 1000, QImage::Format_RGB32);
    sheet.fill(QColor(0, 64, 0));
    QPainter g(&sheet);
    int x = 4, y = 4, rowHeight = 0;
    for (const Picture& p : Pictures()) {
        SCOPED_TRACE(p.file);
        const plat::Bitmap b = plat::LoadBitmapFile(kSkin + "/" + p.file);
        // A picture that fails to load ends the whole test here, before the sheet is saved. The
        // size and colour checks below only record a failure and go on to the next picture.
        ASSERT_FALSE(b.IsNull());
        if (p.width != 0) {
            EXPECT_EQ(b.Width(), p.width);
            EXPECT_EQ(b.Height(), p.height);
        }
        if (p.key)
            CheckKeyed(b, *p.key);
        if (p.layered) {
            EXPECT_EQ(CountColour(b, kButtonFace), 0);
        }
        // Keyed pictures are converted to a format with alpha, so that their key pixels can be
        // made transparent. The others are read again from the file by Qt, which brings in a PNG's
        // own alpha.
        QImage shown = p.key ? b.Image().convertToFormat(QImage::Format_ARGB32)
                             : QImage(QString::fromStdString(kSkin + "/" + p.file));
        // Testing p.key in the loop condition skips pictures without a key and also guards the
        // dereference inside. The value 0 has zero alpha, so the felt shows through.
        for (int py = 0; p.key && py < shown.height(); ++py) {
            for (int px = 0; px < shown.width(); ++px) {
                if (b.GetPixel(px, py) == *p.key)
                    shown.setPixel(px, py, 0);
            }
        }
        // Starts a new row when the picture would cross the right edge. With x at 286 a width of
        // 260 ends at 546 and fits in 620; x then becomes 550, so a width of 250 wraps. The
        // finished row's tallest picture sets the step down.
        if (x + shown.width() > sheet.width()) {
            x = 4;
            y += rowHeight + 4;
            rowHeight = 0;
        }
        g.drawImage(x, y, shown);
        x += shown.width() + 4;
        rowHeight = std::max(rowHeight, shown.height());
    }
    // Painting has to end before the image is written out.
    g.end();
    sheet.save(QString::fromStdString(std::string(RUVO_TEST_OUTPUT) + "/skin-sheet.png"));
}

TEST(DefaultSkin, HeadersAndMarksShareTheirSizes)
{
    // The side panel lays every column out by the first header; both marks take the pig's size.
    const SIZE header = plat::LoadBitmapFile(kSkin + "/TopPan0.bmp").Size();
    for (const char* name :
         {"TopPan1", "TopPan2", "TopPan3", "TopPan00", "TopPan11", "TopPan22", "TopPan33"}) {
        const SIZE s = plat::LoadBitmapFile(kSkin + "/" + name + ".bmp").Size();
        EXPECT_EQ(s.cx, header.cx) << name;
        EXPECT_EQ(s.cy, header.cy) << name;
    }
    const SIZE pig = plat::LoadBitmapFile(kSkin + "/Pig.bmp").Size();
    const SIZE sheep = plat::LoadBitmapFile(kSkin + "/Sheep.bmp").Size();
    EXPECT_EQ(pig.cx, sheep.cx);
    EXPECT_EQ(pig.cy, sheep.cy);
}

TEST(DefaultSkin, TheProgramsMiniaturePiecesKeepWhiteOutside)
{
    // These pieces come from the program's resources by number, not from the skin folder. They
    // differ in width but share the height of 15.
    const struct {
        int id;
        int width;
    } pieces[] = {{267, 10}, {268, 20}, {269, 20}};
    for (const auto& p : pieces) {
        SCOPED_TRACE(p.id);
        const plat::Bitmap b = plat::LoadResourceBitmap(p.id);
        ASSERT_FALSE(b.IsNull());
        EXPECT_EQ(b.Width(), p.width);
        EXPECT_EQ(b.Height(), 15);
        CheckKeyed(b, kWhite);
    }
}

TEST(DefaultSkin, SkinIniNamesEveryBitmapAndSizesTheButtons)
{
    // The defaults of 0 and the empty string make a missing entry fail these checks just as a bad
    // value would.
    const std::string ini = kSkin + "/skin.ini";
    EXPECT_GT(GetPrivateProfileInt("DLGBAR", "BTNWidth", 0, ini), 0);
    EXPECT_GT(GetPrivateProfileInt("DLGBAR", "BTNHeight", 0, ini), 0);
    EXPECT_FALSE(GetPrivateProfileString("CommColors", "TableColor", "", ini).empty());
    EXPECT_FALSE(GetPrivateProfileString("CommColors", "WaitBarfg", "", ini).empty());
    EXPECT_FALSE(GetPrivateProfileString("CommColors", "WaitBarbg", "", ini).empty());
    // The entry holds a file name relative to the skin folder, so it is joined to that folder
    // before loading.
    const std::string wait = GetPrivateProfileString("BitmapResource", "CommDlgBK", "", ini);
    EXPECT_FALSE(plat::LoadBitmapFile(kSkin + "/" + wait).IsNull());

    // The lookups below go by bare name, without folder or extension, and need a loaded skin, so a
    // failed load stops the test.
    ASSERT_EQ(SkinLoad(ini, 1), 1);
    std::vector<std::string> names = {
        "SplitterVerBK", "SplitterHorBK", "OperateBK", "CornerRightTop",
        "TableCloth",    "Sheep",         "Pig"};
    for (int i = 0; i < 4; ++i) {
        names.push_back("TopPan" + std::to_string(i));
        names.push_back("TopPan" + std::to_string(i) + std::to_string(i));
    }
    for (const std::string& name : names)
        EXPECT_FALSE(skinppGetBitmapRes(name.c_str()).IsNull()) << name;
    // Unloading keeps this skin from staying active in later tests. The icon below is then
    // requested by the ini path alone.
    SkinUnload();

    // The skin menu shows the skin's icon.
    CGameSkinManager skins;
    EXPECT_FALSE(skins.LoadSkinIcon(ini).isNull());
}

} // namespace
