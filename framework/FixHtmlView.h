#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/gui/Wnd.h"

class QTextBrowser;

// A small web page in a window: Qt's rich-text browser shows it (no scripts run), libcurl fetches
// it on a worker thread that posts the page back. Every navigation, a clicked link included,
// first goes through OnBeforeNavigate2, which may cancel it; with the restrict flag set only
// addresses of the hall's domain list pass.
class CFixHtmlView : public plat::Wnd
{
public:
    explicit CFixHtmlView(QWidget* parent = nullptr);
    ~CFixHtmlView() override;

    void SetDomainFile(std::string path) { m_domainFile = std::move(path); }
    void SetRestrict(int restrict) { m_restrict = restrict; }
    // Navigates to the address unless OnBeforeNavigate2 cancels it; post data of length 0 run to
    // their NUL, none when null.
    void Navigate2(const std::string& url, DWORD flags = 0, const std::string& targetFrame = {},
                   const std::string& headers = {}, const char* postData = nullptr,
                   int postLength = 0);

    virtual BOOL IsUrlAllowed(const std::string& url);
    // The list file read anew; the number of entries.
    virtual int LoadDomainList(std::vector<std::string>& list);

    // The page now shown (empty before the first one arrived).
    const std::string& LoadedUrl() const { return m_loadedUrl; }
    QTextBrowser* Browser() const { return m_browser; }

    bool HandleMessage(plat::WindowHandle self, UINT message, WPARAM wParam, LPARAM lParam,
                       LRESULT& result) override;

protected:
    virtual void OnBeforeNavigate2(const std::string& url, DWORD flags,
                                   const std::string& targetFrame,
                                   const std::vector<std::uint8_t>& postData,
                                   const std::string& headers, BOOL& cancel);
    void OnSize(int cx, int cy) override;

private:
    struct Loaded;
    void Fetch(std::string url, std::string headers, std::optional<std::string> post);
    void ShowPage(const Loaded& page);
    void JoinFetches();

    QTextBrowser* m_browser; // a Qt child
    int m_restrict = 0;
    std::string m_domainFile;
    std::string m_loadedUrl;
    struct Running {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    // Set when the view goes: fetches still running give up rather than hold the window's end.
    std::shared_ptr<std::atomic<bool>> m_closing = std::make_shared<std::atomic<bool>>(false);
    std::vector<Running> m_fetches;
};
