#pragma once

#include <deque>
#include <memory>

#include "client/GameSender.h"
#include "platform/core/Tick.h"
#include "rules/GameMessages.h"
#include "standins/server/GameServer.h"
#include "standins/server/GameTable.h"
#include "tests/standins/server/ServerFixture.h"

// The client's sender linked to an in-process stand-in server: requests go straight to it, and
// what it pushes waits in `notices` until the test delivers it as the frame would.
namespace clienttest
{

constexpr srv::ClientId kLinkedClient = 1;

class LinkedSender : public CGameSender
{
public:
    BOOL Request(std::string&, int type, std::span<const std::uint8_t> body, GameReply& reply,
                 int wait) override
    {
        if (type == failType)
            return FALSE;
        const std::size_t from = outbox->sent.size();
        server->OnRequest(kLinkedClient, ++m_id, wait != 0, type, {body.begin(), body.end()});
        bool answered = wait == 0;
        for (std::size_t i = from; i < outbox->sent.size(); ++i) {
            const srvtest::Sent& s = outbox->sent[i];
            if (s.client != kLinkedClient)
                continue;
            if (s.reply && s.messageId == m_id) {
                reply = {s.number, s.body};
                answered = true;
            } else if (!s.reply) {
                notices->push_back(s);
            }
        }
        if (type == rules::msg::PlayCards::kId && wait != 0)
            playCodes.push_back(reply.code);
        return answered ? TRUE : FALSE;
    }
    srv::GameServer* server = nullptr;
    srvtest::RecordingOutbox* outbox = nullptr;
    std::deque<srvtest::Sent>* notices = nullptr;
    int failType = 0;           // requests of this id get no reply
    std::vector<int> playCodes; // reply codes of the own plays, in order

private:
    std::int32_t m_id = 0;
};

// A one-table server with computer players on the free chairs, on a fake clock.
struct LinkedServer {
    explicit LinkedServer(int roomOptions = 0)
    {
        plat::SetTickSource([this] { return now; });
        srv::ServerOptions options;
        options.tables = 1;
        options.makeGame = [this, roomOptions](int t, srv::TableLink& link) {
            srv::GameTableOptions o;
            o.roomId = 3001;
            o.roomOptions = roomOptions;
            o.computerDelayMs = 0;
            auto g = std::make_unique<srv::GameTable>(t, link, o);
            game = g.get();
            return g;
        };
        server = std::make_unique<srv::GameServer>(std::move(options), outbox);
        sender.server = server.get();
        sender.outbox = &outbox;
        sender.notices = &notices;
        server->OnConnected(kLinkedClient);
    }
    ~LinkedServer() { plat::SetTickSource({}); }

    // Time passes on the server; what it pushed meanwhile waits for delivery.
    void Pass(std::uint32_t ms)
    {
        const std::size_t from = outbox.sent.size();
        now += ms;
        server->Tick();
        for (std::size_t i = from; i < outbox.sent.size(); ++i)
            if (outbox.sent[i].client == kLinkedClient && !outbox.sent[i].reply)
                notices.push_back(outbox.sent[i]);
    }

    std::uint32_t now = 1000;
    srvtest::RecordingOutbox outbox;
    std::deque<srvtest::Sent> notices;
    std::unique_ptr<srv::GameServer> server;
    srv::GameTable* game = nullptr;
    LinkedSender sender;
};

} // namespace clienttest
