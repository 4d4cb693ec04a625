/*
 * Stands in for the views, host and sender around the client code under test, and writes down what
 * that code asks for instead of drawing, playing sounds, waiting on a box or using a network.
 * RecordingClient owns one list of events; its table and panes write into that same list, so a
 * test can check the order of calls across views, chat, sounds and boxes as a single sequence.
 * RecordingSender stands apart: its requests go into its own list and leave no entry among the
 * events.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "client/ClientViews.h"
#include "client/GameSender.h"
#include "rules/GameMessages.h"
#include "tests/framework/TestGameHost.h"

// The model's surroundings for the client's tests: user 5001 ("alice", nickname "al") at chair 2,
// user 5002 ("bob") at chair 0 (TestGameHost), and views and services that write what they were
// asked into one list of events.
namespace clienttest
{

using Events = std::vector<std::string>;

// Reads n consecutive 32-bit values from byte offset at and joins them with commas: at 8 with n 3
// reads offsets 8, 12 and 16, giving text such as "1,-1,5". With n 0 the result is empty.
inline std::string Ints(std::span<const std::uint8_t> body, std::size_t at, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i) {
        std::int32_t v = 0;
        rules::msg::GetI32(body, at + 4 * static_cast<std::size_t>(i), v);
        out += (i ? "," : "") + std::to_string(v);
    }
    return out;
}

class RecordingTable : public client::TableViewSink
{
public:
    explicit RecordingTable(Events& e)
        : m_e(e)
    {
    }
    void OnPlayerReady(std::span<const std::uint8_t> b) override { Add("ready", b); }
    void OnGameStart() override { m_e.push_back("table start"); }
    void OnGameResult(std::span<const std::uint8_t> b) override { Add("result", b); }
    void OnTrickTaken(std::span<const std::uint8_t> b) override { Add("trick", b); }
    void OnSeeCardsPermission(std::span<const std::uint8_t> b) override { Add("permission", b); }
    void OnCardsPlayed(std::span<const std::uint8_t> b) override { Add("played", b); }
    void OnShowPlayerCards(std::span<const std::uint8_t> b) override { Add("shown", b); }
    void OnWatchedHand(std::span<const std::uint8_t> b) override { Add("watched", b); }
    void OnTrumpCalled(std::span<const std::uint8_t> b) override { Add("trump", b); }
    void OnBankerDecided(std::span<const std::uint8_t> b) override { Add("banker", b); }
    void OnPlayStart() override { m_e.push_back("table play start"); }
    void OnCardsExposed(std::span<const std::uint8_t> b) override { Add("exposed", b); }
    void RepaintInfoCorner() override { m_e.push_back("corner"); }
    void EnterAutoMode() override { m_e.push_back("auto mode"); }

private:
    // Only the length of the body is kept, so a 16-byte trick notice becomes "table trick 16". A
    // test that cares about the contents has to override the handler.
    void Add(const char* what, std::span<const std::uint8_t> b)
    {
        m_e.push_back(std::string("table ") + what + " " + std::to_string(b.size()));
    }
    // Refers to a list owned elsewhere, which must outlive this object; a copy of the object would
    // write to the same list.
    Events& m_e;
};

class RecordingPanes : public client::SidePanelSink, public client::PlayerPaneSink
{
public:
    explicit RecordingPanes(Events& e)
        : m_e(e)
    {
    }
    void ClearTakenCards() override { m_e.push_back("side clear"); }
    void UpdateSeatedScores(std::span<const std::uint8_t> b) override
    {
        m_e.push_back("pane scores " + std::to_string(b.size()));
    }
    void ShowLookOnRequestPopup(int user) override
    {
        m_e.push_back("pane look-on " + std::to_string(user));
    }
    // The reason is appended as a C string, so it must not be null.
    void ShowExitRequestPopup(int user, const char* reason) override
    {
        m_e.push_back("pane exit " + std::to_string(user) + " " + reason);
    }

private:
    Events& m_e;
};

class RecordingClient : public client::ClientHost
{
public:
    explicit RecordingClient(int lookOn = 0)
        : host(0, lookOn)
        , table(events)
        , panes(events)
    {
    }
    const fw::RoomState& GameRoom() const override { return host.GetRoomState(); }
    client::TableViewSink* TableView() override
    {
        // withViews decides first: when it is false the result is null even if tableView is set.
        return withViews ? (tableView ? tableView : &table) : nullptr;
    }
    client::SidePanelSink* SidePanel() override { return withViews ? &panes : nullptr; }
    client::PlayerPaneSink* PlayerPane() override { return withViews ? &panes : nullptr; }
    bool HasChatPane() const override { return withChat; }
    void AppendChatText(const std::string& markup) override { events.push_back("chat " + markup); }
    int GetRejectKanPaiAsk() const override { return rejectKanPaiAsk; }
    void PlayGameSound(int id, int flags) override
    {
        events.push_back("sound " + std::to_string(id) + " " + std::to_string(flags));
    }
    int TimedMessageBox(const std::string& text, int seconds, int style) override
    {
        // Recorded before the callback runs, so whatever happens during the box follows its entry
        // in the list.
        events.push_back("box " + std::to_string(seconds) + " " + std::to_string(style) + " " +
                         text);
        // An empty std::function throws when called, hence the test. A callback that leads to
        // another box is run again for that one.
        if (duringBox)
            duringBox();
        return 1;
    }
    void LeaveGame() override { events.push_back("leave"); }
    void BringMainToFront() override { events.push_back("front"); }
    void CloseMainWindow() override { events.push_back("close"); }

    // Declared ahead of table and panes, which hold references to it, so it is built before them
    // and destroyed after them.
    Events events;
    std::function<void()> duringBox; // what happens while a box is up
    TestGameHost host;
    RecordingTable table;
    RecordingPanes panes;
    // Not owned: the test keeps the replacement alive while the client may still ask for it.
    client::TableViewSink* tableView = nullptr; // in place of `table`
    bool withViews = true;
    bool withChat = true;
    int rejectKanPaiAsk = 0;
};

// A sender whose requests are recorded and answered from a script instead of the network.
class RecordingSender : public CGameSender
{
public:
    struct Sent {
        int type;
        // A copy, because the span passed to Request only views the caller's buffer.
        std::vector<std::uint8_t> body;
        int wait;
    };
    BOOL Request(std::string& errorText, int type, std::span<const std::uint8_t> body,
                 GameReply& reply, int wait) override
    {
        // Recorded before the outcome is chosen, so failed requests are counted too.
        sent.push_back({type, {body.begin(), body.end()}, wait});
        // Without an answer the request fails with an error text and leaves reply untouched.
        if (!answer) {
            errorText = "超时";
            return FALSE;
        }
        // The answer is not used up: later requests get the same one until the test changes or
        // resets it.
        reply = *answer;
        return TRUE;
    }
    std::vector<Sent> sent;
    std::optional<GameReply> answer = GameReply{10, {}};
};

} // namespace clienttest
