#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "net/OxtSocket.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/Payload.h"
#include "platform/core/Random.h"

// Shared pieces of the connection tests: a listener on 127.0.0.1, a serving connection on its own
// thread with a scripted answer, and reading WM_OXT_NOTIFY from the test thread's queue.
namespace oxttest
{

// A connection key of this run's own: both ends of a test share it, nothing else knows it.
inline const std::vector<std::uint8_t> kKey = [] {
    std::vector<std::uint8_t> key(16);
    plat::FillRandom(key);
    return key;
}();

inline OxtMessage MakeMessage(std::uint32_t number, const std::vector<std::uint8_t>& body)
{
    OxtMessage m;
    m.head.SetNumber(number);
    m.bodyLength = static_cast<std::int32_t>(body.size());
    if (!body.empty()) {
        m.body = std::make_unique<std::uint8_t[]>(body.size());
        std::copy(body.begin(), body.end(), m.body.get());
    }
    return m;
}

inline std::vector<std::uint8_t> BodyOf(const OxtMessage& m)
{
    if (!m.body)
        return {};
    return {m.body.get(), m.body.get() + m.bodyLength};
}

inline std::unique_ptr<COxtSocket> GameSocket()
{
    return std::make_unique<COxtSocket>(kKey, 128, OXT_FLAG_AES, 0, true, 4000);
}

// A listening socket on 127.0.0.1 with a port of the system's choice.
class Listener
{
public:
    explicit Listener(int backlog = 8)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_fd, backlog);
        socklen_t n = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &n);
        m_port = ntohs(a.sin_port);
    }
    ~Listener()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    int Port() const { return m_port; }
    int Fd() const { return m_fd; }
    // The next connection, or -1 when none comes within ms.
    int Accept(int ms = 5000) const
    {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, ms) != 1)
            return -1;
        return ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
    }

private:
    int m_fd = -1;
    int m_port = 0;
};

// Connections that fill a listener's queue, so that the next connect to it stays pending; the
// caller closes them.
inline std::vector<int> FillBacklog(int port, int count = 16)
{
    std::vector<int> fillers;
    for (int i = 0; i < count; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        fillers.push_back(fd);
    }
    return fillers;
}

// The next WM_OXT_NOTIFY on the calling thread's queue within ms, as (info, message).
struct Notify {
    OxtDeliveryInfo info;
    OxtMessage message;
};

inline std::optional<Notify> NextNotify(int ms = 5000)
{
    const int fd = plat::QueueWakeFd();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            if (msg.message != WM_OXT_NOTIFY) {
                plat::DiscardMessage(msg);
                continue;
            }
            Notify n;
            auto* info = plat::FromParam<OxtDeliveryInfo>(msg.wParam);
            auto* message = plat::FromParam<OxtMessage>(msg.lParam);
            n.info = *info;
            n.message = std::move(*message);
            OxtFreeNotify(msg.wParam, msg.lParam);
            return n;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 10)));
    }
}

// The serving end of one connection, run on a thread of its own with a message loop: every
// received message goes to the handler, which may answer with COxtSocket::Reply.
class ServingPeer
{
public:
    using Handler = std::function<void(COxtSocket& socket, const Notify& received)>;

    ServingPeer(const Listener& listener, Handler handler)
    {
        m_thread = std::thread([this, &listener, handler = std::move(handler)] {
            plat::EnsureMessageQueue();
            m_threadId = GetCurrentThreadId();
            const int fd = listener.Accept();
            auto socket = GameSocket();
            m_attached =
                fd >= 0 && socket->Attach(fd, 0, m_threadId, OXT_MODE_ACCEPT, {}, 0, nullptr, 0);
            m_started.Set();
            MSG msg;
            while (GetMessage(&msg, 0, 0, 0)) {
                if (msg.message == WM_OXT_NOTIFY) {
                    Notify n;
                    n.info = *plat::FromParam<OxtDeliveryInfo>(msg.wParam);
                    n.message = std::move(*plat::FromParam<OxtMessage>(msg.lParam));
                    OxtFreeNotify(msg.wParam, msg.lParam);
                    if (handler)
                        handler(*socket, n);
                } else if (msg.message == WM_USER) {
                    socket->Close(); // asked to drop the connection
                } else {
                    plat::DiscardMessage(msg);
                }
            }
            socket->Close();
        });
    }
    ~ServingPeer()
    {
        m_started.Wait(INFINITE);
        PostThreadMessage(m_threadId, WM_QUIT, 0, 0);
        m_thread.join();
    }
    ServingPeer(const ServingPeer&) = delete;
    ServingPeer& operator=(const ServingPeer&) = delete;

    bool Attached()
    {
        m_started.Wait(INFINITE);
        return m_attached;
    }
    void Drop()
    {
        m_started.Wait(INFINITE);
        PostThreadMessage(m_threadId, WM_USER, 0, 0);
    }

private:
    std::thread m_thread;
    plat::Event m_started{plat::EventReset::Manual};
    DWORD m_threadId = 0;
    bool m_attached = false;
};

} // namespace oxttest
