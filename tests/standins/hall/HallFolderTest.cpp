// The hall folder the stand-in lays out, read back through the client's own readers: every file
// the client opens there must be found and accepted.
#include "standins/hall/HallFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "framework/ChatFaces.h"
#include "framework/CofferAmounts.h"
#include "framework/Helpers.h"
#include "framework/LinkPolicy.h"
#include "framework/PlayerListLogic.h"
#include "platform/core/Paths.h"
#include "platform/core/Profile.h"
#include "platform/core/Random.h"
#include "platform/core/Text.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/CardResLibrary.h"
#include "tests/platform/core/TempDir.h"

namespace
{

namespace fs = std::filesystem;

class HallFolder : public testing::Test
{
protected:
    HallFolder()
    {
        plat::FillRandom(key);
        options.user = 1002;
        ::setenv("HALL_SYSTEM_DIR", dir.File("system").c_str(), 1);
    }
    ~HallFolder() override { ::unsetenv("HALL_SYSTEM_DIR"); }

    bool Prepare()
    {
        return standin::PrepareHallFolder(dir.File("hall"), dir.File("system"), Install(), options,
                                          key);
    }
    static std::string Install() { return fs::path(STANDIN_HALL).parent_path().string(); }

    TempDir dir;
    standin::HallOptions options;
    plat::Key128 key{};
};

TEST_F(HallFolder, HoldsEveryFileTheClientReads)
{
    ASSERT_TRUE(Prepare());
    const std::string hall = fw::GetHallDir();
    ASSERT_EQ(hall, dir.File("hall") + "/");
    EXPECT_EQ(::access(fw::GetHallExePath().c_str(), X_OK), 0);
    EXPECT_TRUE(fs::exists(fw::GetHallIniPath()));

    // The user's file: the player list's colours and the coffer's fixed amounts.
    const std::string user = fw::GetUserDataPath(options.user);
    ASSERT_TRUE(fs::exists(user));
    const fw::PlayerColours colours = fw::ReadPlayerColours(user);
    EXPECT_EQ(colours.friendColour, 8421440u);
    EXPECT_EQ(colours.knownColour, 10715996u);
    EXPECT_EQ(colours.unwelcomeColour, 3158064u);
    EXPECT_EQ(fw::LoadFixedAmounts(user), (fw::FixedAmounts{1000, 2000, 3000, 4000, 5000, 6000}));

    // A portrait for every id the hall hands out (user id mod 8), with its mask colour around it.
    for (int id = 0; id < 8; ++id) {
        SCOPED_TRACE(id);
        const plat::Bitmap portrait =
            plat::LoadBitmapFile(fw::GetPortraitDir() + std::to_string(id) + "_0.bmp");
        ASSERT_FALSE(portrait.IsNull());
        EXPECT_EQ(portrait.Width(), 32);
        EXPECT_EQ(portrait.Height(), 32);
        EXPECT_EQ(portrait.Image().pixel(0, 0) & 0xFFFFFF, 0x008080u);
    }

    // Faces the picker offers, each with a tooltip in GBK.
    const std::string faceDir = hall + "Share/Image/face/";
    const auto faces = fw::ListFaces(
        faceDir, [](const std::string& path) { return !plat::LoadBitmapFile(path).IsNull(); });
    ASSERT_GE(faces.size(), 10u);
    for (const fw::FaceFile& face : faces) {
        SCOPED_TRACE(face.path);
        EXPECT_EQ(plat::LoadBitmapFile(face.path).Width(), 20);
        const std::string remark = fw::FaceRemark(faceDir, face.id);
        ASSERT_FALSE(remark.empty());
        EXPECT_FALSE(plat::GbkToUtf8(remark).empty());
    }
    EXPECT_EQ(plat::GbkToUtf8(fw::FaceRemark(faceDir, 1)), "微笑");

    // The sound the coffer's password box plays, found as the client spells its folder.
    std::ifstream hit(plat::ResolveNoCase(hall + "share/sound/common/hit.wav"), std::ios::binary);
    std::string riff(12, '\0');
    ASSERT_TRUE(hit.read(riff.data(), 12));
    EXPECT_EQ(riff.substr(0, 4), "RIFF");
    EXPECT_EQ(riff.substr(8, 4), "WAVE");

    // The domain list deciphers with the deployment's key; the card library gives its pictures.
    const auto domains = fw::ReadDomainList(fw::GetDomainListPath(), key);
    EXPECT_NE(std::find(domains.begin(), domains.end(), "127.0.0.1"), domains.end());
    plat::CardResLibrary cards;
    ASSERT_TRUE(cards.Load(hall + "dudiveriv.dll"));
    for (const int id : {28596, 28597, 28598, 28599, 28600})
        EXPECT_FALSE(cards.LoadBitmap(id).IsNull()) << id;
}

TEST_F(HallFolder, IsLaidOutAgainOverAnEarlierOne)
{
    ASSERT_TRUE(Prepare());
    // The user changed his amounts and his proxy, and a picture went missing since.
    const std::string user = fw::GetUserDataPath(options.user);
    ASSERT_TRUE(WritePrivateProfileString("FIXDEPOSIT", "Fix0", "77", user));
    ASSERT_TRUE(WritePrivateProfileString("PROXY", "Need", "1", fw::GetHallIniPath()));
    fs::remove(fw::GetPortraitDir() + "3_0.bmp");
    ASSERT_TRUE(Prepare());
    EXPECT_TRUE(fs::exists(fw::GetPortraitDir() + "3_0.bmp"));
    EXPECT_EQ(fw::LoadFixedAmounts(user)[0], 77);
    EXPECT_EQ(GetPrivateProfileInt("PROXY", "Need", 0, fw::GetHallIniPath()), 1);
    EXPECT_FALSE(fs::exists(dir.File("hall/dudiveriv.dll.new")));
}

TEST_F(HallFolder, FailsWhenTheInstallationLacksItsFiles)
{
    fs::create_directories(dir.File("empty"));
    EXPECT_FALSE(standin::PrepareHallFolder(dir.File("hall"), dir.File("system"), dir.File("empty"),
                                            options, key));
}

TEST(ClientProgramFolder, HoldsTheDefaultSkin)
{
    EXPECT_TRUE(fs::exists(std::string(RUVO_PROGRAM_DIR) + "/skins/skin1/skin.ini"));
}

} // namespace
