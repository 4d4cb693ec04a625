/*
 * Checks how face pictures are found and numbered from their file names, and how money amounts are
 * read from typed text and from the user's file. The tests that need files build them in a
 * temporary folder of their own, and the parsing tests run through tables of input and expected
 * result.
 */
#include "framework/ChatFaces.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "framework/CofferAmounts.h"
#include "tests/platform/core/TempDir.h"

namespace
{

TEST(ChatFaces, FaceIdOfName)
{
    // The leading digits make the id and what follows them is ignored, so 12abc gives 12 and 07
    // gives 7. No leading digit, an id of 0 or a number too large for int gives no id.
    const struct {
        const char* name;
        std::optional<int> id;
    } cases[] = {
        {"12.bmp", 12},           {"12abc.bmp", 12},
        {"0.bmp", std::nullopt},  {"07.bmp", 7},
        {"a1.bmp", std::nullopt}, {"99999999999.bmp", std::nullopt},
        {"-3.bmp", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fw::FaceIdOfName(c.name), c.id);
    }
}

TEST(ChatFaces, FolderFilter)
{
    TempDir dir;
    for (const char* name : {"12abc.bmp", "0.bmp", "x.bmp", "3.BMP", "4.png", "5.bmp"})
        dir.Write(name, "bm");
    // Without write permission 5.bmp is left out, though it can still be read. 0.bmp and x.bmp
    // have no id and 4.png is no bitmap, so two files remain.
    std::filesystem::permissions(dir.File("5.bmp"), std::filesystem::perms::owner_read);
    const auto faces = fw::ListFaces(dir.Path() + "/");
    ASSERT_EQ(faces.size(), 2u);
    // The order is not numeric: 12 comes before 3, as the file names do when compared as text.
    EXPECT_EQ(faces[0].id, 12);
    EXPECT_EQ(faces[1].id, 3);
    // A file that does not load is left out.
    EXPECT_TRUE(fw::ListFaces(dir.Path() + "/", [](const std::string&) { return false; }).empty());
    // The folder's name in another case finds it all the same.
    std::filesystem::create_directory(dir.File("Face"));
    dir.Write("Face/7.bmp", "bm");
    EXPECT_EQ(fw::ListFaces(dir.Path() + "/face/").size(), 1u);
    EXPECT_EQ(fw::FacePickerHeight(0), 0);
    EXPECT_EQ(fw::FacePickerHeight(11), 48);
}

TEST(ChatFaces, AtMost256Faces)
{
    TempDir dir;
    for (int i = 1; i <= 257; ++i)
        dir.Write(std::to_string(i) + ".bmp", "bm");
    EXPECT_EQ(fw::ListFaces(dir.Path() + "/").size(), 256u);
}

TEST(ChatFaces, RemarkFromFaceIni)
{
    TempDir dir;
    dir.Write("face.ini", "[Remark]\n12=smile\n");
    EXPECT_EQ(fw::FaceRemark(dir.Path() + "/", 12), "smile");
    EXPECT_EQ(fw::FaceRemark(dir.Path() + "/", 13), "");
}

TEST(CofferAmounts, ParseAmountRefusesWhatIsNoAmount)
{
    // Blanks around the number are accepted, a sign is not, not even a plus. 2147483647 is the
    // largest int, so one more is refused rather than wrapped.
    const struct {
        const char* text;
        std::optional<int> value;
    } cases[] = {
        {"100", 100},
        {" 42 ", 42},
        {"0", 0},
        {"2147483647", 2147483647},
        {"2147483648", std::nullopt},
        {"-5", std::nullopt},
        {"12x", std::nullopt},
        {"", std::nullopt},
        {"+7", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fw::ParseAmount(c.text), c.value);
    }
}

TEST(CofferAmounts, FixedAmountsFromTheUserFile)
{
    TempDir dir;
    const std::string file = dir.File("7.dat");
    EXPECT_EQ(fw::LoadFixedAmounts(file), fw::kDefaultAmounts);
    // One empty entry, Fix5, throws away the whole file, the five good amounts included.
    dir.Write("7.dat", "[FIXDEPOSIT]\nFix0=1\nFix1=2\nFix2=3\nFix3=4\nFix4=5\nFix5=\n");
    EXPECT_EQ(fw::LoadFixedAmounts(file), fw::kDefaultAmounts);
    // With all six entries filled, a bad one is replaced alone: the overflowing Fix1 becomes 200
    // and the negative Fix3 becomes 1000, while the others are kept.
    dir.Write("7.dat", "[FIXDEPOSIT]\nFix0=1\nFix1=99999999999\nFix2=3\nFix3=-4\nFix4=5\nFix5=6\n");
    EXPECT_EQ(fw::LoadFixedAmounts(file), (fw::FixedAmounts{1, 200, 3, 1000, 5, 6}));
}

} // namespace
