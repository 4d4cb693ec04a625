#include "tests/framework/TestGame.h"

#include "framework/HallRecords.h"
#include "framework/Launch.h"
#include "platform/gui/MessageBox.h"

namespace testgame
{

TableView::TableView(QWidget* parent, Events& events)
    : CGameTableView(parent)
    , m_events(events)
{
}

void TableView::OnPlayerSeated(const fw::PlayerRecord& record)
{
    m_events.push_back("table seated " + std::to_string(record.userId));
}

void TableView::ResetTable()
{
    m_events.push_back("table reset");
}

ChatSink::ChatSink(Events& events)
    : m_events(events)
{
}

void ChatSink::OnPlayerEnterTable(const fw::PlayerRecord& record)
{
    m_events.push_back("chat enter " + std::to_string(record.userId));
}

PlayerSink::PlayerSink(Events& events)
    : m_events(events)
{
}

void PlayerSink::InsertUser(const fw::PlayerRecord& record)
{
    m_events.push_back("players insert " + std::to_string(record.userId));
}

Frame::Frame(Events& events)
    : m_events(events)
    , m_table(new TableView(this, events))
    , m_chat(events)
    , m_players(events)
{
    resize(800, 600);
    m_table->setGeometry(0, 0, 600, 600);
}

bool Frame::HandleMessage(plat::WindowHandle self, UINT message, WPARAM wParam, LPARAM lParam,
                          LRESULT& result)
{
    // This message ends here with result 0, so the base class does not see it; other messages go
    // to the base unrecorded.
    if (message == WM_GAME_ROOMENTERED) {
        m_events.push_back("room entered");
        if (onRoomEntered)
            onRoomEntered();
        result = 0;
        return true;
    }
    return CGameFrameWnd::HandleMessage(self, message, wParam, lParam, result);
}

Notify::Notify(Events& events)
    : m_events(events)
{
}

void Notify::OnNotify(int id, const std::uint8_t* body, std::size_t length)
{
    m_events.push_back("notify " + std::to_string(id));
    CGameNotify::OnNotify(id, body, length);
}

// The class declares events ahead of m_notify, so the list is already constructed when the handler
// takes its reference.
App::App()
    : CGameApp("ruvo", 21211, 4, 1)
    , m_notify(events)
{
}

BOOL App::InitInstance()
{
    if (!CGameApp::InitInstance())
        return FALSE;
    m_frame = new Frame(events);
    m_frame->Create();
    // App::onRoomEntered is looked up when the message arrives, so a test may set or replace it
    // after InitInstance.
    m_frame->onRoomEntered = [this] {
        if (onRoomEntered)
            onRoomEntered(*m_frame);
    };
    NotifyHallWindow(m_frame->Handle());
    m_frame->show();
    return TRUE;
}

int App::ShowSystemMessage(const std::string& text, UINT)
{
    events.push_back("system box " + text);
    // Answers leave from the front: with {IDYES} queued, the first box gets Yes and the second
    // falls through to No.
    if (systemAnswers.empty())
        return IDNO;
    const int answer = systemAnswers.front();
    systemAnswers.erase(systemAnswers.begin());
    return answer;
}

int App::ShowMessageModal(const std::string& text, const std::string&, const std::string&,
                          int& seconds, int style, int, int, BOOL, BOOL)
{
    events.push_back("modal box " + std::to_string(style) + " " + std::to_string(seconds) + " " +
                     text);
    if (modalAnswers.empty())
        return 2;
    const int answer = modalAnswers.front();
    modalAnswers.erase(modalAnswers.begin());
    return answer;
}

void App::ShowMessage(const std::string& text, const std::string& okText,
                      const std::string& cancelText, int seconds, int style, int extraHeight,
                      int extraWidth, BOOL hideCancel, BOOL focusOk)
{
    events.push_back("box " + std::to_string(seconds) + " " + text);
    // The event keeps the caller's seconds but the base gets boxSeconds, so a call with 30 records
    // "box 30" and counts from 1 by default.
    CGameApp::ShowMessage(text, okText, cancelText, boxSeconds, style, extraHeight, extraWidth,
                          hideCancel, focusOk);
}

void App::LaunchSelf(const std::string& arguments)
{
    // With no program set, the relaunch is dropped without leaving an event.
    if (relaunchProgram.empty())
        return;
    events.push_back("relaunch " + arguments);
    LaunchProgram(relaunchProgram, arguments);
}

} // namespace testgame
