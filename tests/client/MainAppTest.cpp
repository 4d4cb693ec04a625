/*
 * Runs the application object without a main window, against an ini file in a program directory
 * made for the test. The fixture creates that directory and sets it before an app exists, so the
 * settings land there and are removed with it. SoundRecordingApp notes sound numbers instead of
 * playing them, which shows what the silence setting holds back.
 */
#include "client/MainApp.h"

#include <filesystem>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/core/Paths.h"
#include "platform/core/Profile.h"

namespace
{

class SoundRecordingApp : public CMainApp
{
public:
    std::vector<int> played;

protected:
    void PlaySoundResource(int id, int) override { played.push_back(id); }
};

class MainApp : public testing::Test
{
protected:
    MainApp()
        : dir(std::filesystem::temp_directory_path() / ("ruvo-app-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(dir);
        plat::SetProgramDir(dir.string());
    }
    ~MainApp() override { std::filesystem::remove_all(dir); }
    std::string Ini() const { return (dir / "ruvo.ini").string(); }

    std::filesystem::path dir;
};

TEST_F(MainApp, AFreshInstallationWritesItsDefaultsAtExit)
{
    {
        SoundRecordingApp app;
        EXPECT_EQ(app.GetGameIniPath(), Ini());
        app.ReadGameSettings();
        EXPECT_EQ(app.Settings().bankerColor, 16512);
        app.ExitInstance();
    }
    // -1 would mean a missing key, so these values show that ExitInstance wrote the defaults.
    EXPECT_EQ(GetPrivateProfileInt("GAMESET", "BankerColor", -1, Ini()), 16512);
    EXPECT_EQ(GetPrivateProfileInt("GAMESET", "Silence", -1, Ini()), 0);
    EXPECT_EQ(GetPrivateProfileInt("GAMESET", "RejectKanPaiAsk", -1, Ini()), 0);
}

TEST_F(MainApp, SilenceMutesOnlyTheTableSounds)
{
    SoundRecordingApp app;
    app.PlayGameSound(2008, CMainApp::kSoundBackground);
    app.Settings().silence = 1;
    app.PlayGameSound(2008, CMainApp::kSoundBackground);
    app.PlayGameSound(29012, CMainApp::kSoundBackground);
    // Only the call made before silence was set is in the list; the two calls after it left
    // nothing.
    EXPECT_EQ(app.played, std::vector<int>{2008});
    // The model reaches the app's services and its deal state through the hooks.
    EXPECT_EQ(app.GetGameData().data(), app.State().Data().data());
    EXPECT_EQ(app.GetConnection(), &app.Sender());
    EXPECT_EQ(app.GetNotifyHandler(), &app.Notify());
    EXPECT_EQ(app.GetEnterParam(), 0);
    EXPECT_EQ(app.TableView(), nullptr);
    EXPECT_FALSE(app.HasChatPane());
    app.ExitInstance();
}

} // namespace
