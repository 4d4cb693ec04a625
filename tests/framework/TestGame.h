#pragma once

#include <functional>
#include <string>
#include <vector>

#include "framework/GameApp.h"
#include "framework/GameConnection.h"
#include "framework/GameFrameWnd.h"
#include "framework/GameNotify.h"
#include "framework/GameSkinManager.h"
#include "framework/GameTableView.h"

// A small game on the framework: empty views that record what reaches them, a notification
// handler that records every id, and answers for the boxes a test cannot click. Everything runs on
// the user-interface thread.
namespace testgame
{

using Events = std::vector<std::string>;

class TableView : public CGameTableView
{
public:
    TableView(QWidget* parent, Events& events);
    void OnPlayerSeated(const fw::PlayerRecord& record) override;
    void ResetTable() override;

private:
    Events& m_events;
};

class ChatSink : public fw::ChatNotifySink
{
public:
    explicit ChatSink(Events& events);
    void OnPlayerEnterTable(const fw::PlayerRecord& record) override;

private:
    Events& m_events;
};

class PlayerSink : public fw::PlayerListNotifySink
{
public:
    explicit PlayerSink(Events& events);
    void InsertUser(const fw::PlayerRecord& record) override;

private:
    Events& m_events;
};

class Frame : public CGameFrameWnd
{
public:
    explicit Frame(Events& events);
    CGameTableView* GetTableView() override { return m_table; }
    fw::ChatNotifySink* GetChatView() override { return &m_chat; }
    fw::PlayerListNotifySink* GetPlayerView() override { return &m_players; }
    bool HandleMessage(plat::WindowHandle self, UINT message, WPARAM wParam, LPARAM lParam,
                       LRESULT& result) override;

    std::function<void()> onRoomEntered;

private:
    Events& m_events;
    TableView* m_table; // a Qt child
    ChatSink m_chat;
    PlayerSink m_players;
};

class Notify : public CGameNotify
{
public:
    explicit Notify(Events& events);
    void OnNotify(int id, const std::uint8_t* body, std::size_t length) override;

private:
    Events& m_events;
};

class App : public CGameApp
{
public:
    App();
    BOOL InitInstance() override;
    CGameNotify* GetNotifyHandler() override { return &m_notify; }
    CGameSkinManager* GetSkinManager() override { return &m_skins; }
    CGameConnection* GetConnection() override { return &m_connection; }
    int ShowSystemMessage(const std::string& text, UINT type) override;
    int ShowMessageModal(const std::string& text, const std::string& okText,
                         const std::string& cancelText, int& seconds, int style, int extraHeight,
                         int extraWidth, BOOL hideCancel, BOOL focusOk) override;
    // The real modeless box, its count-down made short.
    void ShowMessage(const std::string& text, const std::string& okText,
                     const std::string& cancelText, int seconds, int style, int extraHeight,
                     int extraWidth, BOOL hideCancel, BOOL focusOk) override;
    void LaunchSelf(const std::string& arguments) override;

    Frame* GetFrame() const { return m_frame; }

    Events events;
    // Answers to the boxes, in order; when they run out: No, and Cancel.
    std::vector<int> systemAnswers;
    std::vector<int> modalAnswers;
    int boxSeconds = 1;
    std::function<void(Frame&)> onRoomEntered;
    // Where a relaunch starts, in place of this test program.
    std::string relaunchProgram;

private:
    CGameConnection m_connection;
    Notify m_notify;
    CGameSkinManager m_skins;
    Frame* m_frame = nullptr;
};

} // namespace testgame
