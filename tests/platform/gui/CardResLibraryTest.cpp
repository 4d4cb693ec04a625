#include "platform/gui/CardResLibrary.h"

#include <gtest/gtest.h>

#include "GuiTestApp.h"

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
