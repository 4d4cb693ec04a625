/*
 * Stands in for the application, the frame and the three views that the notification code talks
 * to, and turns their calls into lines of one shared log. Because the views and the host append to
 * the same vector, a test can check the order of calls across all of them with a single
 * comparison. Room changes are carried out on a real room state, which the constructor fills from
 * a command line and generated room data, so lookups during a notification find actual players.
 */
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "framework/HallRecords.h"
#include "framework/NotifyTargets.h"
#include "framework/RoomState.h"
#include "platform/core/Text.h"
#include "tests/framework/RoomBytes.h"

// A host for the notification base that writes every call it gets, views included, as one line:
// "<who>.<call> <arguments>". User 5001 at chair 2 of table 5; bob (5002) sits at chair 0,
// carol (5003) at chair 1, and dave (5004) looks on.
class RecordingNotifyHost : public fw::NotifyHost
{
public:
    static constexpr int kUser = 5001;
    static constexpr int kTable = 5;
    static constexpr int kChair = 2;
    // An arbitrary nonzero value handed out as the frame's handle; no window is created for it
    // here.
    static constexpr std::uint32_t kFrame = 0x7001;

    // Passing a nonzero lookOn makes the own user a looker-on, and another chair moves them.
    // Chairs 0 and 1 are taken by bob and carol, so a different choice should avoid those.
    explicit RecordingNotifyHost(int lookOn = 0, int chair = kChair)
        : table(log)
        , chat(log)
        , players(log)
    {
        fw::HallCommandLine line;
        line.userId = kUser;
        line.tableNo = kTable;
        line.chair = chair;
        line.lookOn = lookOn;
        // Goes in before the room data, because taking that data compares the own record with what
        // the command line said.
        room.SetCommandLine(line);
        // The own record repeats the chair and lookOn given above, so it agrees with the command
        // line for either kind of user. It stays in the seated list even when looking on.
        room.TakeRoomData(roombytes::RoomDataBytes({.seated = {{kUser, chair, lookOn, "me"},
                                                               {5002, 0, 0, "bob", "b"},
                                                               {5003, 1, 0, "carol"}},
                                                    .others = {{5004, -1, 1, "dave"}}}));
        for (int i = 0; i < fw::RoomState::kPlayers; ++i) {
            fw::PlayerRecord* r = room.MutablePlayer(i);
            // The generated records leave the table number at zero, so it is filled in here for
            // occupied chairs. Empty chairs and the slots after them, dave's included, keep zero.
            if (r->userId != 0 && i < fw::RoomState::kSeats)
                r->tableNo = kTable;
        }
    }

    // Writes the calls meant for the table view. Lines carry a user id or a body's size rather
    // than its contents, which is enough to see who was told what, and in which order.
    struct Table : fw::TableNotifySink {
        explicit Table(std::vector<std::string>& l)
            : log(l)
        {
        }
        void OnPlayerSeated(const fw::PlayerRecord& r) override { Rec("Seated", r); }
        void OnPlayerLeft(const fw::PlayerRecord& r) override { Rec("Left", r); }
        void OnRandomSeated() override { log.push_back("table.RandomSeated"); }
        void OnTableChanged(std::span<const std::uint8_t> b) override { Len("TableChanged", b); }
        void OnAmuletUsed(std::span<const std::uint8_t> b) override { Len("Amulet", b); }
        void OnCofferTransfer(std::span<const std::uint8_t> b) override { Len("Coffer", b); }
        void ResetTable() override { log.push_back("table.Reset"); }
        // A seated call for bob gives "table.Seated 5002".
        void Rec(const char* what, const fw::PlayerRecord& r)
        {
            log.push_back(std::string("table.") + what + " " + std::to_string(r.userId));
        }
        // Logs the size in bytes, so a test can tell that the whole body was handed on and not a
        // part of it.
        void Len(const char* what, std::span<const std::uint8_t> b)
        {
            log.push_back(std::string("table.") + what + " " + std::to_string(b.size()));
        }
        std::vector<std::string>& log;
    };

    // Several of its calls have the same names as those of the other views; the "chat." prefix
    // keeps them apart in the shared log.
    struct Chat : fw::ChatNotifySink {
        explicit Chat(std::vector<std::string>& l)
            : log(l)
        {
        }
        void OnPlayerChat(std::span<const std::uint8_t> b) override
        {
            // Chat is logged as extracted text instead of a size, so the log also shows that the
            // text was taken from the right place. Server text below is read with 36 where this
            // has 48.
            log.push_back("chat.Chat " + fw::NotifyText(b, 48, 64));
        }
        void OnCallPlayer(std::span<const std::uint8_t> b) override { Len("Call", b); }
        // Enter and Leave concern the table, while a looker-on's departure has its own call and so
        // its own word in the log.
        void OnPlayerEnterTable(const fw::PlayerRecord& r) override { Rec("Enter", r); }
        void OnPlayerLeaveTable(const fw::PlayerRecord& r) override { Rec("Leave", r); }
        void OnLookerOnLeave(const fw::PlayerRecord& r) override { Rec("LookerOnLeave", r); }
        void OnRandomSeated() override { log.push_back("chat.RandomSeated"); }
        void OnServerText(std::span<const std::uint8_t> b) override
        {
            log.push_back("chat.ServerText " + fw::NotifyText(b, 36, 64));
        }
        void OnCofferTransfer(std::span<const std::uint8_t> b) override { Len("Coffer", b); }
        void OnTableChanged(std::span<const std::uint8_t> b) override { Len("TableChanged", b); }
        void OnAmuletUsed(std::span<const std::uint8_t> b) override { Len("Amulet", b); }
        void Rec(const char* what, const fw::PlayerRecord& r)
        {
            log.push_back(std::string("chat.") + what + " " + std::to_string(r.userId));
        }
        void Len(const char* what, std::span<const std::uint8_t> b)
        {
            log.push_back(std::string("chat.") + what + " " + std::to_string(b.size()));
        }
        std::vector<std::string>& log;
    };

    // Besides logging, this view changes data in one call, RemoveUser; its other calls leave the
    // records and bodies alone.
    struct Players : fw::PlayerListNotifySink {
        explicit Players(std::vector<std::string>& l)
            : log(l)
        {
        }
        void InsertUser(const fw::PlayerRecord& r) override { Rec("Insert", r); }
        void DeleteUser(const fw::PlayerRecord& r) override { Rec("Delete", r); }
        void RemoveUser(fw::PlayerRecord& r) override
        {
            // Logged before the record is cleared, since afterwards the user id would read 0.
            Rec("Remove", r);
            // Empties the caller's slot through the reference, so code that runs after the call
            // finds the user gone from the room. DeleteUser, by contrast, leaves the record in
            // place.
            r = fw::PlayerRecord{};
        }
        void UpdateScores(std::span<const std::uint8_t> b) override { Len("Scores", b); }
        void OnRandomSeated() override { log.push_back("players.RandomSeated"); }
        void OnTableChanged(std::span<const std::uint8_t> b) override { Len("TableChanged", b); }
        void OnCofferTransfer(std::span<const std::uint8_t> b) override { Len("Coffer", b); }
        void Rec(const char* what, const fw::PlayerRecord& r)
        {
            log.push_back(std::string("players.") + what + " " + std::to_string(r.userId));
        }
        void Len(const char* what, std::span<const std::uint8_t> b)
        {
            log.push_back(std::string("players.") + what + " " + std::to_string(b.size()));
        }
        std::vector<std::string>& log;
    };

    // Hands out the real state, so whatever the notification code changes can be checked in `room`
    // afterwards.
    fw::RoomState& MutableRoomState() override { return room; }
    // Answers with what the test stored in `running`. SetFrameGameRunning below logs its value
    // without touching that field, so the two do not influence each other.
    int IsGameRunning() const override { return running; }
    plat::WindowHandle MainFrameWindow() const override { return frame; }
    void SetFrameGameRunning(int value) override
    {
        log.push_back("frame.GameRunning " + std::to_string(value));
    }
    // With `views` off, all three getters return null, which lets a test run the notification code
    // as if no view existed yet.
    fw::TableNotifySink* NotifyTableView() override { return views ? &table : nullptr; }
    fw::ChatNotifySink* NotifyChatView() override { return views ? &chat : nullptr; }
    fw::PlayerListNotifySink* NotifyPlayerView() override { return views ? &players : nullptr; }
    void ShowStatusText(const std::string& text, BOOL show) override
    {
        // The flag is printed as a number ahead of the text, so a text containing spaces cannot be
        // confused with it.
        log.push_back("app.Status " + std::to_string(show) + " " + text);
    }
    void CloseConnection() override { log.push_back("app.CloseConnection"); }
    void PlayGameSound(int id, int flags) override
    {
        log.push_back("app.Sound " + std::to_string(id) + " " + std::to_string(flags));
    }
    void LoadPortrait(int id) override { log.push_back("app.Portrait " + std::to_string(id)); }
    void LoadSeatedPortraits() override { log.push_back("app.SeatedPortraits"); }
    // The line is written before the body is examined, so a refused body still leaves its trace.
    // The room does the work and its answer is returned, which lets the caller's failure path run.
    bool ApplyRandomSeat(std::span<const std::uint8_t> body) override
    {
        log.push_back("app.RandomSeat");
        return room.ApplyRandomSeat(body);
    }
    // Works like ApplyRandomSeat: log first, then let the room decide.
    bool ApplyTableChange(std::span<const std::uint8_t> body) override
    {
        log.push_back("app.TableChange");
        return room.ApplyTableChange(body);
    }
    void ShowMessage(const std::string& text, const std::string& ok, const std::string& cancel,
                     int seconds, int style, int extraHeight, int extraWidth, BOOL hideCancel,
                     BOOL focusOk) override
    {
        // Text "Hi", buttons "OK" and "No", 10 seconds, style 1, extra height 20, extra width 0
        // and a hidden cancel button give "app.Message Hi [OK/No] 10s style 1 +20,0 hide".
        log.push_back("app.Message " + text + " [" + ok + "/" + cancel + "] " +
                      std::to_string(seconds) + "s style " + std::to_string(style) + " +" +
                      std::to_string(extraHeight) + "," + std::to_string(extraWidth) +
                      (hideCancel ? " hide" : "") + (focusOk ? " focus" : ""));
    }
    void ShowMessageUrl(const std::string& text, const std::string& ok, const std::string& cancel,
                        const std::string& url, int sign, int seconds, int style, int extraHeight,
                        int extraWidth, BOOL hideCancel, BOOL focusOk) override
    {
        // Reuses the plain message's line and then extends it, so one call still makes one log
        // entry. This relies on ShowMessage having pushed the last line.
        ShowMessage(text, ok, cancel, seconds, style, extraHeight, extraWidth, hideCancel, focusOk);
        log.back() += " url " + url + " sign " + std::to_string(sign);
    }

    // Declared before the views, which keep references to it, so it is built first and destroyed
    // last. The references stay bound to this very object, so keep a host where it was made.
    std::vector<std::string> log;
    fw::RoomState room;
    // Set by a test before it delivers a notification; zero means that no game is running.
    int running = 0;
    plat::WindowHandle frame = kFrame;
    bool views = true;
    // The views are held by value, so the pointers given out by the getters last as long as the
    // host.
    Table table;
    Chat chat;
    Players players;
};
