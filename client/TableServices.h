#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CGameSender;
class CGameState;
class CServerNotify;
namespace fw
{
class RoomState;
}

namespace client
{

class ClientHost;
class SidePanelSink;

// What the table view uses of the application: the deal state, the sender, the room, sounds,
// the side panel and the program's own end. The application gives its own; tests give theirs.
class TableServices
{
public:
    virtual ~TableServices() = default;
    virtual CGameState& State() = 0;
    virtual CGameSender& Sender() = 0;
    virtual ClientHost& Host() = 0;
    // Null when no dispatcher shows the own readiness.
    virtual CServerNotify* Notify() = 0;
    virtual bool IsNoHallMode() const = 0;
    virtual bool IsResumingGame() const = 0;
    virtual bool IsSmallScreen() const = 0;
    // The card-resource library; empty for the hall's.
    virtual std::string CardLibrary() const { return {}; }
    // The skin folder with its trailing '/'.
    virtual std::string SkinDir() const = 0;
    // Seconds of the wall clock, for the report throttles.
    virtual std::int64_t NowSeconds() const = 0;
    virtual bool IsMainWindowActive() const = 0;
    virtual void FlashMainWindow() = 0;
    // The program ends and starts itself again with its saved command line.
    virtual void Restart() = 0;
    // A modal box with the text (UTF-8), then the main window closes.
    virtual void FailAndClose(const std::string& text) = 0;

    const fw::RoomState& Room();
    SidePanelSink* SidePanel();
};

// The application's services (CMainApp); null-safe when there is none.
std::unique_ptr<TableServices> MakeAppTableServices();

} // namespace client
