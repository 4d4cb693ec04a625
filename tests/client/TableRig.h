#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>

#include "client/GameState.h"
#include "client/ServerNotify.h"
#include "client/TableServices.h"
#include "client/TableView.h"
#include "platform/core/Event.h"
#include "platform/core/Hold.h"
#include "platform/gui/SkinLib.h"
#include "platform/gui/UiPump.h"
#include "platform/gui/Wnd.h"
#include "tests/client/RecordingClient.h"
#include "tests/framework/RecordingNotifyHost.h"

// The table view in a test frame of its own, with the default skin, the card library of the
// build and the given sender; user 5001 at chair 2. Pauses under a hold pass at once and are
// added up instead, so flights and shown cards cost no time.
namespace clienttest
{

// A real press and release of the left button at a point of the widget.
inline void MouseClick(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    const QPointF local(at);
    const QPointF global = widget->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, button, button, {});
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, button, Qt::NoButton, {});
    QApplication::sendEvent(widget, &release);
}

class RigServices : public client::TableServices
{
public:
    RigServices(CGameState& state, CGameSender& sender, RecordingClient& client,
                CServerNotify* notify)
        : m_state(state)
        , m_sender(sender)
        , m_client(client)
        , m_notify(notify)
    {
    }
    CGameState& State() override { return m_state; }
    CGameSender& Sender() override { return m_sender; }
    client::ClientHost& Host() override { return m_client; }
    CServerNotify* Notify() override { return m_notify; }
    bool IsNoHallMode() const override { return false; }
    bool IsResumingGame() const override { return resuming; }
    bool IsSmallScreen() const override { return false; }
    std::string CardLibrary() const override { return RUVO_CARDRES_FILE; }
    std::string SkinDir() const override { return std::string(RUVO_SKIN_DIR) + "/"; }
    std::int64_t NowSeconds() const override { return now; }
    bool IsMainWindowActive() const override { return true; }
    void FlashMainWindow() override {}
    void Restart() override { ++restarts; }
    void FailAndClose(const std::string& text) override { failures.push_back(text); }

    std::int64_t now = 1'700'000'000;
    bool resuming = false;
    int restarts = 0;
    std::vector<std::string> failures;

private:
    CGameState& m_state;
    CGameSender& m_sender;
    RecordingClient& m_client;
    CServerNotify* m_notify;
};

class TableRig
{
public:
    static constexpr int kW = 1024;
    static constexpr int kH = 768;

    explicit TableRig(CGameSender& sender, int roomOptions = 0, int lookOn = 0)
        : client(lookOn)
    {
        plat::SetHoldWaiter([this](std::span<plat::Event* const> events,
                                   std::span<const plat::WaitDescriptor>, DWORD ms) {
            if (!events.empty())
                return plat::WaitForAny(events, ms);
            pausedMs += ms;
            return plat::kWaitTimeout;
        });
        SkinLoad(std::string(RUVO_SKIN_DIR) + "/skin.ini", 0);
        client.host.Room().SetRoomOptions(roomOptions);
        sender.SetApp(&client.host);
        sender.SetGameState(&state);
        state.SetHost(&client);
        notify.SetHost(&framework);
        notify.SetClient(&client, &state);
        auto s = std::make_unique<RigServices>(state, sender, client, &notify);
        services = s.get();
        frame.resize(kW, kH);
        view = new CTableView(std::move(s), &frame);
        view->setGeometry(0, 0, kW, kH);
        client.tableView = view;
        frame.show();
        pump.PumpNow();
        view->OnInitialUpdate();
        view->LoadSkinImages();
        view->PaintNow();
    }
    ~TableRig()
    {
        plat::SetHoldWaiter({});
        SkinUnload();
    }

    void EnterRoom() { SendMessage(view->Handle(), WM_GAME_ROOMENTERED, 0, 0); }
    // A notification as the frame hands it on.
    void Notify(int id, const std::vector<std::uint8_t>& body)
    {
        notify.OnNotify(id, body.data(), body.size());
    }
    // A real click on the own hand's card in slot i, at a strip no later card covers.
    void ClickOwnCard(int i)
    {
        RECT hand{};
        view->Area().GetHandRect(3, hand);
        const client::CardSlot& s = view->Area().Hand(3)[i];
        MouseClick(view, QPoint(hand.left + s.x + 4, hand.top + s.y + 40));
    }
    void Click(int id)
    {
        QPushButton* b = view->Button(id);
        MouseClick(b, b->rect().center());
    }
    void Save(const char* name) const
    {
        view->grab().save(QString::fromStdString(std::string(RUVO_TEST_OUTPUT) + "/" + name));
    }

    plat::UiPump pump;
    RecordingClient client;
    RecordingNotifyHost framework;
    CGameState state;
    CServerNotify notify;
    plat::Wnd frame;
    CTableView* view = nullptr; // the frame's child
    RigServices* services = nullptr;
    DWORD pausedMs = 0;
};

} // namespace clienttest
