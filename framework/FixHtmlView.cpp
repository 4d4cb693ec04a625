/*
 * Shows simple web pages, fetched in the background. Navigate2 asks OnBeforeNavigate2, then either
 * shows a blank page directly or has Fetch start a worker thread. The worker downloads the page,
 * converts it to UTF-8 and posts it as a Loaded block, which HandleMessage shows and frees on the
 * window's own thread. The browser widget and the list of fetches are touched only by the view's
 * methods, not by the workers.
 */
#include "framework/FixHtmlView.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include <QTextBrowser>
#include <QUrl>

#include "framework/GameApp.h"
#include "framework/LinkPolicy.h"
#include "framework/PageFetch.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/Payload.h"
#include "platform/core/Text.h"

namespace
{

// Posted by the fetch thread to its own view; lParam: the Loaded block.
constexpr UINT kPageLoaded = WM_USER + 0x360;

std::string Lower(std::string text)
{
    // The character goes through unsigned char because std::tolower is undefined for negative
    // values, which GBK or UTF-8 bytes would give as plain char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Pages of the hall are often GBK; the header or the page's own meta line says so.
bool IsGbkPage(const fw::FetchedPage& page)
{
    // The header and the first 1024 bytes of the page are searched as one lower-case text. The
    // "gb" prefix covers gb2312, gbk and gb18030, with or without a double quote before it.
    const std::string head = Lower(page.contentType + page.body.substr(0, 1024));
    return head.find("charset=gb") != std::string::npos ||
           head.find("charset=\"gb") != std::string::npos;
}

} // namespace

// Carries a finished page from the worker to the window; whoever takes it out of the message has
// to free it.
struct CFixHtmlView::Loaded {
    std::string url;
    std::string html; // UTF-8
};

CFixHtmlView::CFixHtmlView(QWidget* parent)
    : plat::Wnd(parent)
    , m_browser(new QTextBrowser(this))
{
    // With both switches off a click only raises anchorClicked, so links take the same checked way
    // through Navigate2 as other addresses.
    m_browser->setOpenLinks(false);
    m_browser->setOpenExternalLinks(false);
    m_browser->setFrameShape(QFrame::NoFrame);
    m_browser->setGeometry(0, 0, width(), height());
    QObject::connect(m_browser, &QTextBrowser::anchorClicked, m_browser, [this](const QUrl& url) {
        // A page's own links are relative to the page's address.
        const QUrl base(QString::fromStdString(m_loadedUrl));
        // On a page at "/news/a.htm" the link "b.htm" becomes "/news/b.htm"; without a valid page
        // address the link is left as it is.
        const QUrl target = url.isRelative() && base.isValid() ? base.resolved(url) : url;
        Navigate2(target.toString().toStdString());
    });
}

CFixHtmlView::~CFixHtmlView()
{
    *m_closing = true;
    // The flag must be set before joining, or the destructor would wait for full downloads.
    // Joining is required: destroying a std::thread that is still joinable ends the program.
    JoinFetches();
}

void CFixHtmlView::JoinFetches()
{
    for (Running& fetch : m_fetches)
        fetch.thread.join();
    m_fetches.clear();
}

void CFixHtmlView::Navigate2(const std::string& url, DWORD flags, const std::string& targetFrame,
                             const std::string& headers, const char* postData, int postLength)
{
    std::optional<std::string> post;
    // The optional keeps "no post data" (null) apart from an empty post. A length of zero or less
    // means the text is measured up to its NUL.
    if (postData != nullptr)
        post.emplace(postData,
                     postLength > 0 ? static_cast<std::size_t>(postLength) : std::strlen(postData));
    const std::vector<std::uint8_t> postBytes =
        post ? std::vector<std::uint8_t>(post->begin(), post->end()) : std::vector<std::uint8_t>{};
    BOOL cancel = FALSE;
    // Asked before any other test, so the hook sees blank pages and unsupported schemes too.
    OnBeforeNavigate2(url, flags, targetFrame, postBytes, headers, cancel);
    if (cancel != FALSE)
        return;
    if (Lower(url) == "about:blank") {
        ShowPage(Loaded{url, {}});
        return;
    }
    // Only web addresses are fetched; "javascript:" and every other scheme do nothing here.
    if (!fw::IsOpenableUrl(url))
        return;
    Fetch(url, headers, std::move(post));
}

void CFixHtmlView::Fetch(std::string url, std::string headers, std::optional<std::string> post)
{
    // The worker gets the window's handle and its own copies of the shared flags, not the view
    // itself.
    const plat::WindowHandle self = Handle();
    // Finished fetches are joined before another starts, so the list stays short.
    for (auto it = m_fetches.begin(); it != m_fetches.end();) {
        // A set flag means the thread has nothing left to do but end, so this join hardly waits.
        if (it->done->load()) {
            it->thread.join();
            it = m_fetches.erase(it);
        } else {
            ++it;
        }
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([self, done, closing = m_closing, url = std::move(url),
                        headers = std::move(headers), post = std::move(post)] {
        // Sets the flag on the early return as well. Being declared first it is destroyed last,
        // after the page has been posted.
        struct Finished {
            std::atomic<bool>& flag;
            ~Finished() { flag = true; }
        } finished{*done};
        const std::optional<fw::FetchedPage> page =
            fw::FetchPage(url, headers, post, closing.get());
        // A failed or cancelled fetch posts nothing, so the page on show stays.
        if (!page)
            return;
        auto* block = plat::NewPayload<Loaded>();
        block->url = url;
        block->html = IsGbkPage(*page) ? plat::GbkToUtf8(page->body) : page->body;
        // The block now belongs to the message; its free function is handed over with it.
        plat::PostOwned(self, kPageLoaded, 0, plat::ToLParam(block),
                        &plat::FreeLParamBlock<Loaded>);
    });
    m_fetches.push_back(Running{std::move(thread), std::move(done)});
}

void CFixHtmlView::ShowPage(const Loaded& page)
{
    // Changed only together with the visible page, so relative links resolve against what the user
    // sees.
    m_loadedUrl = page.url;
    m_browser->setHtml(QString::fromStdString(page.html));
}

bool CFixHtmlView::HandleMessage(plat::WindowHandle self, UINT message, WPARAM wParam,
                                 LPARAM lParam, LRESULT& result)
{
    if (message == kPageLoaded) {
        Loaded* page = plat::FromParam<Loaded>(lParam);
        ShowPage(*page);
        plat::FreePayload(page);
        result = 0;
        return true;
    }
    return plat::Wnd::HandleMessage(self, message, wParam, lParam, result);
}

BOOL CFixHtmlView::IsUrlAllowed(const std::string& url)
{
    std::vector<std::string> list;
    LoadDomainList(list);
    return fw::IsUrlAllowed(url, list) ? TRUE : FALSE;
}

int CFixHtmlView::LoadDomainList(std::vector<std::string>& list)
{
    const CGameApp* app = CGameApp::Get();
    // Without an application or a list file the list is left as it came.
    if (app == nullptr || m_domainFile.empty())
        return static_cast<int>(list.size());
    const std::vector<std::string> read =
        fw::ReadDomainList(m_domainFile, app->Settings().DomainListKey());
    // Entries are appended, so the count returned includes those the caller already had.
    list.insert(list.end(), read.begin(), read.end());
    return static_cast<int>(list.size());
}

void CFixHtmlView::OnBeforeNavigate2(const std::string& url, DWORD, const std::string&,
                                     const std::vector<std::uint8_t>&, const std::string&,
                                     BOOL& cancel)
{
    // Only ever sets the flag, so a refusal made earlier by an overriding method stands.
    if (m_restrict != 0 && IsUrlAllowed(url) == FALSE)
        cancel = TRUE;
}

void CFixHtmlView::OnSize(int cx, int cy)
{
    m_browser->setGeometry(0, 0, cx, cy);
    plat::Wnd::OnSize(cx, cy);
}
