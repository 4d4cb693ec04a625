#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/ByteIo.h"
#include "standins/server/GameServer.h"
#include "tests/framework/LayoutBytes.h"

// The server without sockets: what it says is recorded, and bodies are built at their offsets.
namespace srvtest
{

struct Sent {
    srv::ClientId client;
    bool reply;
    std::int32_t messageId;
    int number; // reply code or notification id
    std::vector<std::uint8_t> body;
};

class RecordingOutbox : public srv::ServerOutbox
{
public:
    void Reply(srv::ClientId client, std::int32_t messageId, int code,
               std::span<const std::uint8_t> data) override
    {
        sent.push_back({client, true, messageId, code, {data.begin(), data.end()}});
    }
    void Notify(srv::ClientId client, int id, std::span<const std::uint8_t> body) override
    {
        sent.push_back({client, false, 0, id, {body.begin(), body.end()}});
    }
    // Notifications of one id, in order, with the clients that got them.
    std::vector<Sent> Notices(int id) const
    {
        std::vector<Sent> out;
        for (const Sent& s : sent) {
            if (!s.reply && s.number == id)
                out.push_back(s);
        }
        return out;
    }
    std::vector<Sent> sent;
};

inline std::int32_t IntAt(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return at + 4 <= b.size() ? static_cast<std::int32_t>(plat::GetU32LE(b.data() + at)) : -999;
}

using Body = LayoutBytes;

// An enter body (108 bytes) for a user at a table and chair of room 3001.
inline std::vector<std::uint8_t> EnterBody(std::int32_t user, std::int32_t table,
                                           std::int32_t chair, std::int32_t lookOn = 0)
{
    return Body(108).I(0, user).I(8, 77).I(12, 3001).I(16, table).I(20, chair).I(56, lookOn).b;
}

} // namespace srvtest
