/*
 * Exercises page fetching and the HTML view against a real TCP server on loopback, so requests and
 * replies cross an actual socket. Each case starts a server that holds one canned reply, points
 * the code under test at its address, then checks the returned page, the request the server kept,
 * or the state of the view. The view tests also pump the message queue until the page is in,
 * because the view reports its loaded address only after messages have been dispatched.
 */
#include "framework/PageFetch.h"

#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QTextBrowser>

#include "framework/FixHtmlView.h"
#include "platform/core/MessageQueue.h"

namespace
{

// A web server on loopback that answers one request with the given bytes.
class OneShotServer
{
public:
    // The socket is bound and listening before the thread starts, so a client may connect as soon
    // as the constructor returns. A connection made before accept runs waits in the backlog.
    explicit OneShotServer(std::string reply)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_fd, 1);
        // The port was left at zero, so the kernel picks a free one at bind. Reading the address
        // back is the way to learn which.
        socklen_t length = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &length);
        m_port = ntohs(a.sin_port);
        // The reply is moved into the closure because the parameter is gone once the constructor
        // returns, while the thread may still be waiting.
        m_thread = std::thread([this, reply = std::move(reply)] {
            const int client = ::accept(m_fd, nullptr, nullptr);
            if (client < 0)
                return;
            char buffer[4096];
            std::string request;
            // Stops at the blank line that ends the headers. A body that arrives in a later
            // segment may be missing from the stored request, so checks should stay with the
            // request line and headers.
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                request.append(buffer, static_cast<std::size_t>(n));
            }
            m_request = request;
            ::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
            ::close(client);
        });
    }
    // The shutdown comes before the join: on Linux it wakes a thread still blocked in accept,
    // which would otherwise keep the join waiting when no client ever came. The descriptor is
    // closed last, when the thread no longer uses it.
    ~OneShotServer()
    {
        ::shutdown(m_fd, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_fd);
    }
    std::string Url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }
    // After the reply was sent.
    const std::string& Request()
    {
        // Joining makes the thread's write to m_request complete and visible here. It blocks until
        // a client has been served, so fetch first; a second call finds nothing to join.
        if (m_thread.joinable())
            m_thread.join();
        return m_request;
    }

private:
    int m_fd = -1;
    int m_port = 0;
    std::string m_request;
    std::thread m_thread;
};

TEST(PageFetch, GetsAPageAndRefusesRedirectsErrorsAndOtherSchemes)
{
    {
        // There is no Content-Length, so the body ends where the server closes the connection.
        OneShotServer server("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<p>hi</p>");
        const auto page = fw::FetchPage(server.Url("/a"), "X-Test: 1", std::nullopt);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->body, "<p>hi</p>");
        EXPECT_EQ(page->contentType, "text/html");
        EXPECT_NE(server.Request().find("X-Test: 1"), std::string::npos);
    }
    {
        OneShotServer server("HTTP/1.0 302 Found\r\nLocation: http://evil.example/\r\n\r\n");
        EXPECT_FALSE(fw::FetchPage(server.Url("/"), "", std::nullopt));
    }
    {
        // One byte over the limit. The reply declares no length, so the limit has to be applied to
        // what is actually received.
        OneShotServer server("HTTP/1.0 200 OK\r\n\r\n" + std::string(fw::kMaxPageBytes + 1, 'x'));
        EXPECT_FALSE(fw::FetchPage(server.Url("/"), "", std::nullopt));
    }
    {
        OneShotServer server("HTTP/1.0 200 OK\r\n\r\nok");
        const auto page = fw::FetchPage(server.Url("/post"), "", std::string("a=1&b=2"));
        ASSERT_TRUE(page);
        const std::string& request = server.Request();
        // With start position 0, rfind can match only at the beginning, which makes this a prefix
        // test. Passing a body is what turns the request into a POST.
        EXPECT_EQ(request.rfind("POST /post ", 0), 0u);
    }
    EXPECT_FALSE(fw::FetchPage("file:///etc/passwd", "", std::nullopt));
}

TEST(PageFetch, ACancelledFetchGivesUp)
{
    OneShotServer server("HTTP/1.0 200 OK\r\n\r\nok");
    // Set before the call, so the fetch has to notice it without any help from a second thread.
    const std::atomic<bool> cancel{true};
    EXPECT_FALSE(fw::FetchPage(server.Url("/"), "", std::nullopt, &cancel));
}

TEST(CFixHtmlView, ShowsAGbkPageWhenItArrives)
{
    plat::EnsureMessageQueue();
    // "保险箱" in GBK.
    OneShotServer server("HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=gbk\r\n\r\n"
                         "<p>\xB1\xA3\xCF\xD5\xCF\xE4</p>");
    CFixHtmlView view;
    view.resize(200, 58);
    view.Navigate2(server.Url("/banner"));
    MSG msg;
    // The address is tested first because GetMessage blocks; once the page is in there may be no
    // further message to wake it.
    while (view.LoadedUrl().empty() && GetMessage(&msg, 0, 0, 0) != FALSE)
        DispatchMessage(&msg);
    EXPECT_EQ(view.LoadedUrl(), server.Url("/banner"));
    // Six bytes became three characters, which shows that the charset named in the header was
    // applied.
    EXPECT_EQ(view.Browser()->toPlainText(), QStringLiteral("保险箱"));
}

// Records clicked links; only the first page is loaded.
class LinkView : public CFixHtmlView
{
public:
    std::vector<std::string> seen;
    // Raises the browser's own signal, so a click needs no mouse event or layout.
    void Click(const QUrl& url) { emit Browser()->anchorClicked(url); }

protected:
    void OnBeforeNavigate2(const std::string& url, DWORD, const std::string&,
                           const std::vector<std::uint8_t>&, const std::string&,
                           BOOL& cancel) override
    {
        seen.push_back(url);
        // The address is already appended here, so the size is 1 for the Navigate2 call and 2 or
        // more for clicks. Cancelling those keeps a second request away from a server that answers
        // once.
        cancel = seen.size() > 1 ? TRUE : FALSE;
    }
};

TEST(CFixHtmlView, ClickedLinksGoThroughTheHookResolvedAgainstThePage)
{
    plat::EnsureMessageQueue();
    OneShotServer server("HTTP/1.0 200 OK\r\n\r\n<a href='next?a=1'>next</a>");
    LinkView view;
    view.Navigate2(server.Url("/dir/page"));
    MSG msg;
    while (view.LoadedUrl().empty() && GetMessage(&msg, 0, 0, 0) != FALSE)
        DispatchMessage(&msg);
    // Must come after the page has loaded, since its address is the base: next?a=1 against
    // /dir/page gives /dir/next?a=1. The absolute link below passes through unchanged.
    view.Click(QUrl(QStringLiteral("next?a=1")));
    view.Click(QUrl(QStringLiteral("vokold://hall.example/x")));
    EXPECT_EQ(view.seen,
              (std::vector<std::string>{server.Url("/dir/page"), server.Url("/dir/next?a=1"),
                                        "vokold://hall.example/x"}));
}
} // namespace
