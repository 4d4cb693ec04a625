#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "client/MainApp.h"
#include "framework/HallCommandLine.h"
#include "platform/core/Paths.h"
#include "platform/core/Profile.h"
#include "tests/framework/RoomBytes.h"

// The game's application for the pane and dialog tests, in a folder of its own that also serves
// as the hall's: user 5001 ("alice") at chair 2, 5002 ("bob") at chair 0 and 5003 ("carol") at
// chair 1; chair 3 is empty. Chat lines are recorded; whether a game runs is the test's to say.
namespace paneltest
{

class TempDir
{
public:
    TempDir()
    {
        std::string name = (std::filesystem::temp_directory_path() / "ruvo-panel-XXXXXX").string();
        if (::mkdtemp(name.data()) != nullptr)
            m_path = name;
    }
    ~TempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

class PanelApp : public CMainApp
{
public:
    static constexpr int kUser = 5001;
    static constexpr int kChair = 2;

    explicit PanelApp(const TempDir& dir, int lookOn = 0)
    {
        plat::SetProgramDir(dir.Path().string());
        // The hall lives in the same folder; its portraits under Share/Image/portrait/.
        ::setenv("HALL_SYSTEM_DIR", dir.Path().c_str(), 1);
        WritePrivateProfileString("SYSTEM", "ExePath", (dir.Path() / "hall").string(),
                                  (dir.Path() / "hmlq.ini").string());
        fw::HallCommandLine line;
        line.userId = kUser;
        line.chair = kChair;
        line.lookOn = lookOn;
        Room().SetCommandLine(line);
        Room().TakeRoomData(roombytes::RoomDataBytes(
            {.seated = {{kUser, kChair, 0, "alice"}, {5002, 0, 0, "bob"}, {5003, 1, 0, "carol"}}}));
    }
    ~PanelApp() override { ::unsetenv("HALL_SYSTEM_DIR"); }

    int IsGameRunning() const override { return running; }
    void AppendChatText(const std::string& markup) override { chat.push_back(markup); }

    int running = 0;
    std::vector<std::string> chat;
};

} // namespace paneltest
