#include "platform/gui/CardResLibrary.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QPainter>

#include "GuiTestApp.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Dc.h"
#include "tests/platform/core/TempDir.h"

TEST(CardResLibrary, GivesEveryPictureTheCardAreaLoadsAtItsSize)
{
    plat_test::GuiApp();
    plat::CardResLibrary lib;
    ASSERT_TRUE(lib.Load(RUVO_CARDRES_FILE));
    struct Case {
        int first, last, w, h;
    };
    const Case cases[] = {
        {28600, 28653, 71, 96}, // faces by image index
        {28596, 28597, 71, 96}, {28598, 28598, 68, 50}, {28599, 28599, 50, 68},
        {28785, 28788, 71, 96}, {28789, 28789, 68, 50}, {28790, 28790, 50, 68},
        {28791, 28791, 68, 50}, {28792, 28792, 50, 68},
    };
    for (const Case& c : cases) {
        for (int id = c.first; id <= c.last; ++id) {
            if (id == 28787)
                continue; // an extra back the area never draws
            SCOPED_TRACE(id);
            const plat::Bitmap b = lib.LoadBitmap(id);
            ASSERT_FALSE(b.IsNull());
            EXPECT_EQ(c.w, b.Width());
            EXPECT_EQ(c.h, b.Height());
        }
    }
    // Masks are white (transparent) at the rounded corners and black inside.
    const plat::Bitmap mask = lib.LoadBitmap(28597);
    EXPECT_EQ(RGB(255, 255, 255), mask.GetPixel(0, 0));
    EXPECT_EQ(RGB(0, 0, 0), mask.GetPixel(35, 48));
    EXPECT_TRUE(lib.LoadBitmap(28654).IsNull());

    // Pictures outlive the library.
    const plat::Bitmap face = lib.LoadBitmap(28600);
    lib.Free();
    EXPECT_FALSE(lib.IsLoaded());
    EXPECT_EQ(71, face.Width());
    EXPECT_TRUE(lib.LoadBitmap(28600).IsNull());
}

TEST(CardResLibrary, MissingOrForeignLibraryDoesNotLoad)
{
    plat::CardResLibrary lib;
    EXPECT_FALSE(lib.Load("/nonexistent/dudiveriv.dll"));
    EXPECT_FALSE(lib.Load("libc.so.6")) << "a library without the lookup function";
    EXPECT_TRUE(lib.LoadBitmap(28600).IsNull());
}

namespace
{

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

// What lies at the library's place in the hall's folder comes from outside: anything that is not
// a whole shared object of this machine leaves the pictures empty, never a crash.
TEST(CardResLibrary, LoadsOnlyAWholeSharedObjectFromARegularFile)
{
    TempDir dir;
    const std::string good = ReadAll(RUVO_CARDRES_FILE);
    ASSERT_GT(good.size(), 4096u);
    std::string notElf(8192, 'x');
    std::string foreignMachine = good;
    foreignMachine[18] = static_cast<char>(foreignMachine[18] ^ 0x7F); // e_machine
    struct Case {
        const char* name;
        std::string bytes;
        bool loads;
    };
    const Case cases[] = {
        {"good", good, true},
        {"cut short", good.substr(0, good.size() / 2), false},
        {"only the header", good.substr(0, 64), false},
        {"empty", "", false},
        {"not an ELF file", notElf, false},
        {"another machine's", foreignMachine, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.Write("dudiveriv.dll", c.bytes);
        plat::CardResLibrary lib;
        EXPECT_EQ(lib.Load(dir.File("dudiveriv.dll")), c.loads);
        EXPECT_EQ(lib.LoadBitmap(28600).IsNull(), !c.loads);
    }

    plat::CardResLibrary lib;
    std::filesystem::create_directory(dir.File("folder.dll"));
    EXPECT_FALSE(lib.Load(dir.File("folder.dll")));
    // Far larger than any picture library; sparse, so it costs no disk.
    dir.Write("huge.dll", good);
    std::filesystem::resize_file(dir.File("huge.dll"), std::uintmax_t{1} << 30);
    EXPECT_FALSE(lib.Load(dir.File("huge.dll")));
}

TEST(CardResLibrary, AFifoInItsPlaceDoesNotHoldTheCaller)
{
    TempDir dir;
    const std::string fifo = dir.File("dudiveriv.dll");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto loading = std::async(std::launch::async, [&] {
        plat::CardResLibrary lib;
        return lib.Load(fifo);
    });
    if (loading.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        // A writer that comes and goes lets a blocked open return and its reads end.
        ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
        loading.wait();
        FAIL() << "open waited for a writer";
    }
    EXPECT_FALSE(loading.get());
}

// The pictures come from a copy taken at load: the file cut short afterwards (as an update in
// progress would) cannot fault a page the loader mapped.
TEST(CardResLibrary, AFileChangedAfterLoadingLeavesThePicturesWhole)
{
    plat_test::GuiApp();
    TempDir dir;
    dir.Write("dudiveriv.dll", ReadAll(RUVO_CARDRES_FILE));
    plat::CardResLibrary lib;
    ASSERT_TRUE(lib.Load(dir.File("dudiveriv.dll")));
    std::filesystem::resize_file(dir.File("dudiveriv.dll"), 0);
    for (int index = 0; index < 54; ++index)
        EXPECT_FALSE(lib.LoadBitmap(28600 + index).IsNull()) << index;
}

namespace
{

bool IsWhite(const plat::Bitmap& b, int x, int y)
{
    return b.GetPixel(x, y) == RGB(255, 255, 255);
}

// True when some pixel of the rectangle is dark or strongly coloured: a drawn glyph.
bool HasInk(const plat::Bitmap& b, int x0, int y0, int w, int h)
{
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const COLORREF c = b.GetPixel(x, y);
            if (GetGValue(c) < 80)
                return true;
        }
    return false;
}

} // namespace

// The side panel cuts its miniatures from fixed places of the faces: the rank (9 x 15 at (3, 3);
// the ace and the king wider, from (1, 3)) and the suit (10 x 15 at (2, 18)), keyed on white. Each
// cut holds a glyph on a white ground, and the program's own faces are the library's drawings.
TEST(CardResLibrary, FacesDrawTheCornersTheSidePanelCuts)
{
    plat_test::GuiApp();
    plat::CardResLibrary lib;
    ASSERT_TRUE(lib.Load(RUVO_CARDRES_FILE));
    for (int index = 0; index < 54; ++index) {
        SCOPED_TRACE(index);
        const plat::Bitmap face = lib.LoadBitmap(28600 + index);
        ASSERT_FALSE(face.IsNull());
        EXPECT_TRUE(HasInk(face, 3, 3, 9, 15));
        EXPECT_TRUE(HasInk(face, 2, 18, 10, 15));
        for (int x = 1; x < 14; ++x) {
            EXPECT_TRUE(IsWhite(face, x, 3) && IsWhite(face, x, 17)) << "rank cut, x " << x;
            EXPECT_TRUE(IsWhite(face, x, 18) && IsWhite(face, x, 32)) << "suit cut, x " << x;
        }
        for (int y = 3; y < 18; ++y) {
            EXPECT_TRUE(IsWhite(face, 1, y) && IsWhite(face, 2, y)) << "wide rank cut, y " << y;
            EXPECT_TRUE(IsWhite(face, 12, y) && IsWhite(face, 13, y)) << "wide rank cut, y " << y;
        }
    }
    struct Own {
        int id, imageIndex;
    };
    for (const Own& own : {Own{274, 48}, Own{275, 8}, Own{276, 20}}) {
        SCOPED_TRACE(own.id);
        const plat::Bitmap mine = plat::LoadResourceBitmap(own.id);
        ASSERT_FALSE(mine.IsNull());
        EXPECT_EQ(lib.LoadBitmap(28600 + own.imageIndex).Image(), mine.Image());
    }
    // The club symbol is the faces' own suit corner.
    const plat::Bitmap club = plat::LoadResourceBitmap(267);
    ASSERT_EQ(QSize(10, 15), club.Image().size());
    EXPECT_EQ(lib.LoadBitmap(28600 + 20).Image().copy(2, 18, 10, 15), club.Image());
    for (int id : {268, 269}) {
        const plat::Bitmap mini = plat::LoadResourceBitmap(id);
        ASSERT_EQ(QSize(20, 15), mini.Image().size());
        EXPECT_TRUE(IsWhite(mini, 0, 0) && IsWhite(mini, 19, 14));
        EXPECT_TRUE(HasInk(mini, 0, 0, 10, 15) && HasInk(mini, 10, 0, 10, 15));
    }
}

// Every face and back, through its mask on the felt, then the hearts as one room option draws
// them, then the side panel's miniatures (at their size and enlarged): a sheet for review.
TEST(CardResLibrary, SavesASheetOfEveryPicture)
{
    plat_test::GuiApp();
    plat::CardResLibrary lib;
    ASSERT_TRUE(lib.Load(RUVO_CARDRES_FILE));
    plat::Bitmap sheet(1124, 7 * 100 + 152, RGB(0, 92, 46));
    const plat::Bitmap masks[] = {lib.LoadBitmap(28597), lib.LoadBitmap(28598),
                                  lib.LoadBitmap(28599)};
    plat::Bitmap minis(14 * 26 + 4, 4 * 17 + 4, RGB(0xAD, 0xC3, 0x8D));
    {
        plat::Dc dc(sheet);
        auto place = [&](const plat::Bitmap& b, int col, int row) {
            const plat::Bitmap& mask = b.Width() == 71   ? masks[0]
                                       : b.Width() == 68 ? masks[1]
                                                         : masks[2];
            dc.MaskedBlt(4 + 75 * col, 4 + 100 * row, b.Width(), b.Height(), b, mask, 0, 0);
        };
        for (int index = 0; index < 54; ++index)
            place(lib.LoadBitmap(28600 + index), index % 13 + (index >= 52 ? 1 : 0), index / 13);
        int col = 3;
        for (int id : {274, 275, 276})
            place(plat::LoadResourceBitmap(id), col++, 4);
        for (int id : {28788, 28789, 28790, 28791, 28792, 28596, 28785, 28786})
            place(lib.LoadBitmap(id), col++, 4);
        place(lib.LoadBitmap(28787), 0, 4);
        // Hearts two to ace in the plain game, then as drawn under the remap.
        for (int r = 0; r < 13; ++r) {
            place(lib.LoadBitmap(28600 + (r == 0 ? 38 : 25 + r)), r, 5);
            place(lib.LoadBitmap(28600 + (r < 11 ? 27 + r : 41 + r)), r, 6);
        }
        plat::Dc mdc(minis);
        const plat::Bitmap club = plat::LoadResourceBitmap(267);
        for (int card = 0; card < 52; ++card) {
            const int suit = card / 13, index = suit * 13 + (card + 12) % 13;
            const plat::Bitmap face = lib.LoadBitmap(28600 + index);
            const int x = 4 + 26 * (card % 13), y = 4 + 17 * suit;
            mdc.KeyedBlt(x, y, 9, 15, face, 3, 3, RGB(255, 255, 255));
            if (suit == 1)
                mdc.KeyedBlt(x + 13, y, 10, 15, club, 0, 0, RGB(255, 255, 255));
            else
                mdc.KeyedBlt(x + 13, y, 10, 15, face, 2, 18, RGB(255, 255, 255));
        }
        mdc.KeyedBlt(4 + 26 * 13, 4 + 17 * 2, 20, 15, plat::LoadResourceBitmap(269), 0, 0,
                     RGB(255, 255, 255));
        mdc.KeyedBlt(4 + 26 * 13, 4 + 17 * 3, 20, 15, plat::LoadResourceBitmap(268), 0, 0,
                     RGB(255, 255, 255));
    }
    QImage out = sheet.Image();
    {
        QPainter g(&out);
        g.drawImage(4, 7 * 100 + 4, minis.Image());
        g.drawImage(4 + minis.Width() + 8, 7 * 100 + 4,
                    minis.Image().scaled(minis.Width() * 2, minis.Height() * 2));
    }
    EXPECT_TRUE(out.save(QStringLiteral(RUVO_CARD_SHEET_OUT)));
}
