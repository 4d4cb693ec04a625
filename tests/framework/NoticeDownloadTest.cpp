/*
 * Tests the download of a notice over real loopback sockets, first through FetchNotice alone and
 * then through CNoticeDownloader. The downloader's Start begins a fetch into a file, a
 * WM_GAME_NOTICEREADY message reports its end, and OnReady, given that message's wParam, yields
 * the text and deletes the file. The server runs on its own thread and shares the request count
 * and the last path with the test, the first as an atomic and the second under a mutex.
 */
#include "framework/NoticeDownload.h"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/core/MessageIds.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/WindowHandle.h"
#include "tests/platform/core/TempDir.h"

namespace
{

// A loopback HTTP server that answers every request with one scripted reply, or, with `hang`,
// reads the request and says nothing until it is stopped.
class ScriptedHttp
{
public:
    explicit ScriptedHttp(std::string reply, bool hang = false)
        : m_reply(std::move(reply))
        , m_hang(hang)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_fd, 8);
        // The port was left at 0 for the bind, so the system chose a free one; it is read back
        // here.
        socklen_t n = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &n);
        m_port = ntohs(a.sin_port);
        ::pipe(m_stop);
        // The thread starts last because it uses the listening socket and the stop pipe. The
        // socket already listens by then, so a client may connect as soon as the constructor
        // returns.
        m_thread = std::thread([this] { Serve(); });
    }
    // The byte written to the pipe is never read, so it stays visible to every later poll and ends
    // all the nested waits. The descriptors are closed only after the join, when the thread no
    // longer uses them.
    ~ScriptedHttp()
    {
        ::write(m_stop[1], "x", 1);
        m_thread.join();
        ::close(m_fd);
        ::close(m_stop[0]);
        ::close(m_stop[1]);
    }
    // The address has no scheme, so NoticeUrl has to add it.
    std::string Base() const { return "127.0.0.1:" + std::to_string(m_port); }
    int Requests() const { return m_requests; }
    std::string LastPath() const
    {
        std::lock_guard lock(m_mutex);
        return m_path;
    }

private:
    // True means that fd is ready and no stop was asked for. A stop wins even when fd is ready
    // too.
    bool Wait(int fd)
    {
        pollfd p[2] = {{fd, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
        return ::poll(p, 2, -1) > 0 && (p[1].revents & POLLIN) == 0;
    }
    void Serve()
    {
        while (Wait(m_fd)) {
            const int c = ::accept(m_fd, nullptr, nullptr);
            std::string head;
            char buffer[1024];
            // A request may arrive in several pieces, so reading goes on until the blank line that
            // ends its head, or until the client closes or a stop comes.
            while (head.find("\r\n\r\n") == std::string::npos && Wait(c)) {
                const ssize_t got = ::read(c, buffer, sizeof buffer);
                if (got <= 0)
                    break;
                head.append(buffer, static_cast<std::size_t>(got));
            }
            const std::size_t space = head.find(' ');
            {
                std::lock_guard lock(m_mutex);
                // The path lies between the first two spaces. In a request line "GET
                // //notify/game/77.txt HTTP/1.1" they are at 3 and 24, so 24 - 3 - 1 = 20
                // characters are taken from position 4.
                m_path = head.substr(space + 1, head.find(' ', space + 1) - space - 1);
            }
            // Counted after the path is stored and before any reply, so a test that sees the count
            // rise knows that the request has been read.
            ++m_requests;
            // Waiting on the stop pipe alone keeps the connection open and silent until the
            // destructor runs. On the other branch MSG_NOSIGNAL keeps a client that has already
            // hung up from ending the process with SIGPIPE.
            if (m_hang)
                Wait(m_stop[0]);
            else
                ::send(c, m_reply.data(), m_reply.size(), MSG_NOSIGNAL);
            ::close(c);
        }
    }

    std::string m_reply;
    bool m_hang;
    int m_fd = -1;
    int m_port = 0;
    int m_stop[2] = {-1, -1};
    std::atomic<int> m_requests{0};
    mutable std::mutex m_mutex;
    std::string m_path;
    std::thread m_thread;
};

// The length is exact, so a client can tell a complete body from one cut short.
std::string Ok(const std::string& body)
{
    return "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A slash is put between base and path even though the path starts with one, hence the double
// slash. An existing scheme is recognised in any letter case and kept as written.
TEST(NoticeDownload, UrlGetsItsScheme)
{
    EXPECT_EQ(fw::NoticeUrl("host:8", "/notify/game/7.txt"), "http://host:8//notify/game/7.txt");
    EXPECT_EQ(fw::NoticeUrl("HTTP://h", "/p"), "HTTP://h//p");
}

TEST(NoticeDownload, FetchOutcomes)
{
    const std::string big = "<NOTIFY>" + std::string(3000, 'n');
    const struct {
        const char* name;
        std::string reply;
        fw::NoticeFetch result;
        std::string saved; // the file afterwards; "old" when it was kept
    } cases[] = {
        {"upper case, in pieces", Ok(big), fw::NoticeFetch::Saved, big},
        {"exactly the prefix", Ok("<notify>"), fw::NoticeFetch::Saved, "<notify>"},
        {"html page", Ok("<html><notify>"), fw::NoticeFetch::Refused, "old"},
        {"empty", Ok(""), fw::NoticeFetch::Refused, "old"},
        {"short", Ok("<noti"), fw::NoticeFetch::Refused, "old"},
        {"too long", Ok("<notify>" + std::string(70000, 'x')), fw::NoticeFetch::Refused, "old"},
        {"http error", "HTTP/1.0 404 Not Found\r\nContent-Length: 8\r\n\r\n<notify>",
         fw::NoticeFetch::Failed, "old"},
        {"truncated", "HTTP/1.0 200 OK\r\nContent-Length: 500\r\n\r\n<notify>cut",
         fw::NoticeFetch::Failed, "old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.Write("n.txt", "old");
        ScriptedHttp http(c.reply);
        EXPECT_EQ(fw::FetchNotice(fw::NoticeUrl(http.Base(), "/notify/game/7.txt"),
                                  dir.File("n.txt"), {}),
                  c.result);
        EXPECT_EQ(dir.Read("n.txt"), c.saved);
        // No temporary file is left behind.
        int files = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path()))
            ++files;
        // The one file is n.txt itself, saved or kept.
        EXPECT_EQ(files, 1);
    }
}

TEST(NoticeDownload, NothingListeningFails)
{
    TempDir dir;
    int port = 0;
    {
        ScriptedHttp gone("");
        port = std::stoi(gone.Base().substr(10));
    }
    EXPECT_EQ(
        fw::FetchNotice("http://127.0.0.1:" + std::to_string(port) + "/n", dir.File("n.txt"), {}),
        fw::NoticeFetch::Failed);
    EXPECT_FALSE(std::filesystem::exists(dir.File("n.txt")));
}

// The downloader posting to a receiver of this thread.
class Downloader : public testing::Test
{
protected:
    struct Sink : plat::Receiver {
        bool HandleMessage(plat::WindowHandle, UINT, WPARAM, LPARAM, LRESULT&) override
        {
            return true;
        }
    };
    Downloader() { m_frame = plat::CreateWindowHandle(&m_sink); }
    // The handle goes first, while the receiver it points to still exists.
    ~Downloader() override { plat::DestroyWindowHandle(m_frame); }
    // Blocks until a ready message arrives and lets no other message through. Its wParam
    // identifies the fetch and is what OnReady expects.
    WPARAM WaitReady()
    {
        MSG msg{};
        EXPECT_TRUE(GetMessage(&msg, m_frame, WM_GAME_NOTICEREADY, WM_GAME_NOTICEREADY));
        return msg.wParam;
    }

    Sink m_sink;
    plat::WindowHandle m_frame = 0;
    TempDir m_dir;
};

TEST_F(Downloader, AcceptedNoticeIsShownOnceAndItsFileDeleted)
{
    ScriptedHttp http(Ok("<notify>hello"));
    fw::CNoticeDownloader notices;
    ASSERT_TRUE(notices.Start(m_frame, http.Base(), 3001, 77, m_dir.Path() + "/"));
    const WPARAM ready = WaitReady();
    // Only the second number is part of the requested path; the file name checked below joins
    // both.
    EXPECT_EQ(http.LastPath(), "//notify/game/77.txt");
    EXPECT_EQ(notices.OnReady(ready), "<notify>hello");
    EXPECT_FALSE(std::filesystem::exists(m_dir.File("3001_77.txt")));
    // The first call used up the notice, so the same message cannot show it again.
    EXPECT_FALSE(notices.OnReady(ready));
}

// The ready message of a fetch that a second one has replaced shows nothing and leaves the
// second fetch's file for its own message.
TEST_F(Downloader, AStaleReadyMessageAfterASecondStartDoesNothing)
{
    ScriptedHttp http(Ok("<notify>hello"));
    fw::CNoticeDownloader notices;
    ASSERT_TRUE(notices.Start(m_frame, http.Base(), 3001, 77, m_dir.Path() + "/"));
    const WPARAM first = WaitReady();
    // A new fetch may start once the earlier one has reported, even though OnReady was not called
    // for it. Both write to the same file name.
    ASSERT_TRUE(notices.Start(m_frame, http.Base(), 3001, 77, m_dir.Path() + "/"));
    const WPARAM second = WaitReady();
    // The differing values are what lets OnReady tell the two messages apart.
    EXPECT_NE(first, second);
    EXPECT_FALSE(notices.OnReady(first));
    EXPECT_TRUE(std::filesystem::exists(m_dir.File("3001_77.txt")));
    EXPECT_EQ(notices.OnReady(second), "<notify>hello");
    EXPECT_FALSE(notices.OnReady(first));
}

TEST_F(Downloader, RefusedNoticeShowsNothing)
{
    ScriptedHttp http(Ok("<html>error</html>"));
    fw::CNoticeDownloader notices;
    ASSERT_TRUE(notices.Start(m_frame, http.Base(), 3001, 77, m_dir.Path() + "/"));
    EXPECT_FALSE(notices.OnReady(WaitReady()));
}

TEST_F(Downloader, OneFetchAtATimeAndAHungServerTimesOut)
{
    ScriptedHttp http("", true);
    // The server accepts the connection but sends nothing, so the limit of 300 ms on the whole
    // fetch ends it, not the one on connecting.
    fw::CNoticeDownloader notices({.connectMs = 2000, .totalMs = 300});
    ASSERT_TRUE(notices.Start(m_frame, http.Base(), 1, 2, m_dir.Path() + "/"));
    EXPECT_TRUE(notices.IsRunning());
    // A second start during a fetch is turned down without a request, which the count of 1 below
    // confirms.
    EXPECT_FALSE(notices.Start(m_frame, http.Base(), 1, 2, m_dir.Path() + "/"));
    // A fetch that times out still posts its ready message, so a waiting receiver is not left
    // hanging; there is just nothing to show.
    EXPECT_FALSE(notices.OnReady(WaitReady()));
    EXPECT_FALSE(notices.IsRunning());
    EXPECT_EQ(http.Requests(), 1);
    EXPECT_TRUE(notices.Start(m_frame, http.Base(), 1, 2, m_dir.Path() + "/"));
    // Waits for the last fetch to report before the downloader and the server are torn down.
    WaitReady();
}

TEST_F(Downloader, DestroyedWhileFetchingStopsTheFetch)
{
    ScriptedHttp http("", true);
    {
        fw::CNoticeDownloader notices; // the default 30 s would hold the test up
        ASSERT_TRUE(notices.Start(m_frame, http.Base(), 1, 2, m_dir.Path() + "/"));
        // Once the request has been counted the fetch is waiting for its reply, so the destructor
        // at the end of this block runs in the middle of it.
        while (http.Requests() == 0)
            std::this_thread::yield();
    }
    // The thread has ended; its ready message names a block nobody shows.
    WaitReady();
}

} // namespace
