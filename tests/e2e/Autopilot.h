#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/gui/Wnd.h"

class CMainFrame;

namespace e2e
{

// What the client's windows showed when a deal's result came up.
struct SeenDeal {
    std::array<std::string, 4> resultPoints;  // by chair, UTF-8: "得分+%d,"
    std::array<std::string, 4> resultChanges; // by chair, UTF-8: "积%d分"
    std::array<int, 4> plateScores{};         // by chair
    std::array<std::vector<int>, 4> taken;    // by chair: the side panel's cards
    int ownCardsLeft = 0; // a deal ends early once every scoring card is taken
};

struct Seen {
    std::vector<SeenDeal> deals;
    std::string chat; // the chat pane's text
    std::vector<std::string> playerRows; // the player list's first column (UTF-8)
    int ownPlays = 0;
    bool exposeBarShown = false;
    int exposeAnswers = 0;
    bool autoMode = false;
};

// Plays the own seat of the client as a person would, one look every few milliseconds: presses
// start, answers the exposure bar, picks a card by clicking it and the play button (or lets the
// table's auto mode play), writes down what the windows show when the result is up, confirms it,
// and after the last deal closes the main window.
class Autopilot : public plat::Wnd
{
public:
    enum class Mode { kClicks, kAutoPlay };

    Autopilot(Mode mode, int deals, Seen& seen);

    // Called after each own play with the number made so far; a test may drop the connection.
    std::function<void(int plays)> onOwnPlay;

protected:
    void OnTimer(UINT_PTR id) override;

private:
    void Step(CMainFrame& frame);
    bool PlayByClicks(CMainFrame& frame);
    void RecordResult(CMainFrame& frame);

    Mode m_mode;
    int m_deals;
    Seen& m_seen;
    bool m_closing = false;
};

} // namespace e2e
