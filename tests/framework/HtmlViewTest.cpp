/*
 * Checks how link addresses are classified and what the HTML control does with a navigation. A
 * recording subclass notes each address before the base class decides on it, and again if it was
 * not cancelled. Work the control posts to itself runs only when a test pumps the message queue,
 * so the queue must exist before the control is used.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QTextBrowser>

#include "framework/HtmlCtrl.h"
#include "framework/HtmlLinkCmd.h"
#include "platform/core/MessageQueue.h"

namespace
{

TEST(CHtmlLinkCmd, ClassifiesLinksIgnoringCase)
{
    struct Case {
        const char* url;
        bool old, fresh, blank, http, app;
        const char* httpUrl;
    };
    // ToHttpUrl puts "http" in place of whatever stands before the first colon, so "about:blank"
    // becomes "http:blank", and a text without a colon becomes just "http". The About:Blank#x row
    // differs from about:blank in both case and fragment, so it does not tell which of the two
    // makes it no blank page.
    const Case cases[] = {
        {"vokold://h.example/p?q=1", true, false, false, false, false, "http://h.example/p?q=1"},
        {"VOKNEW://h.example/", false, true, false, false, false, "http://h.example/"},
        {"about:blank", false, false, true, false, false, "http:blank"},
        {"About:Blank#x", false, false, false, false, false, "http:Blank#x"},
        {"HTTP://h/", false, false, false, true, false, "http://h/"},
        {"vokapp:42", false, false, false, false, true, "http:42"},
        {"no-colon", false, false, false, false, false, "http"},
        {"", false, false, false, false, false, "http"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const CHtmlLinkCmd cmd(c.url, nullptr);
        EXPECT_EQ(cmd.IsOldLink() != FALSE, c.old);
        EXPECT_EQ(cmd.IsNewLink() != FALSE, c.fresh);
        EXPECT_EQ(cmd.IsBlank() != FALSE, c.blank);
        EXPECT_EQ(cmd.IsHttp() != FALSE, c.http);
        EXPECT_EQ(cmd.IsAppLink() != FALSE, c.app);
        EXPECT_EQ(cmd.ToHttpUrl(), c.httpUrl);
    }
}

// Records every navigation the control sees and whether it went on.
class RecordingCtrl : public CGameHtmlCtrl
{
public:
    std::vector<std::string> seen;
    std::vector<std::string> passed;
    std::vector<std::string> list;

    // Supplies the test's own list, so a test can change the allowed hosts between two
    // navigations.
    int LoadDomainList(std::vector<std::string>& out) override
    {
        out = list;
        return static_cast<int>(out.size());
    }

protected:
    void OnBeforeNavigate2(const std::string& url, DWORD flags, const std::string& target,
                           const std::vector<std::uint8_t>& post, const std::string& headers,
                           BOOL& cancel) override
    {
        // Recorded before the base class runs, so cancelled navigations show up here as well.
        seen.push_back(url);
        CGameHtmlCtrl::OnBeforeNavigate2(url, flags, target, post, headers, cancel);
        if (cancel == FALSE)
            passed.push_back(url);
    }
};

void PumpPosted()
{
    MSG msg;
    // Takes messages for any window of this thread, including those posted during dispatch, and
    // returns without blocking once none is left.
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE) != FALSE)
        DispatchMessage(&msg);
}

TEST(CGameHtmlCtrl, OldLinksLoadAsHttpInTheControlAndNewLinksNever)
{
    plat::EnsureMessageQueue();
    RecordingCtrl ctrl;
    ctrl.Navigate2("vokold://hall.example/a?b=1");
    ctrl.Navigate2("voknew://hall.example/new");
    // The old link is cancelled at first and its http form is only posted, so nothing has passed
    // before the pump.
    EXPECT_TRUE(ctrl.passed.empty());
    PumpPosted();
    // Without an application nothing is signed and no browser is started.
    EXPECT_EQ(ctrl.passed, std::vector<std::string>{"http://hall.example/a?b=1"});
    // The two original links plus the posted http reload.
    EXPECT_EQ(ctrl.seen.size(), 3u);
}

TEST(CGameHtmlCtrl, RestrictedControlPassesOnlyListedHosts)
{
    plat::EnsureMessageQueue();
    RecordingCtrl ctrl;
    ctrl.Navigate2("http://evil.example/");
    EXPECT_EQ(ctrl.passed.size(), 1u) << "every navigation passes while unrestricted";
    ctrl.passed.clear();
    ctrl.SetRestrict(1);
    ctrl.Navigate2("http://evil.example/");
    // Filled after a navigation was already refused against an empty list, so the control must not
    // hold on to that empty result.
    ctrl.list = {"hall.example"};
    ctrl.Navigate2("http://www.hall.example/page");
    // The host ends at the question mark, which leaves evil.example. The https address below is
    // refused too although its host is listed, while javascript passes without a host.
    ctrl.Navigate2("http://evil.example?.hall.example/");
    ctrl.Navigate2("https://www.hall.example/");
    ctrl.Navigate2("javascript:void(0)");
    EXPECT_EQ(ctrl.passed,
              (std::vector<std::string>{"http://www.hall.example/page", "javascript:void(0)"}));
}

TEST(CGameHtmlCtrl, ClickLinkByTextFollowsEveryLinkWithThatText)
{
    plat::EnsureMessageQueue();
    RecordingCtrl ctrl;
    ctrl.Browser()->setHtml(QStringLiteral(
        "<p><a href='http://a.example/1'>充值</a> <a href='http://a.example/2'>帮助</a></p>"
        "<p>充值 <a href='http://a.example/3'>充值</a><a "
        "href='http://a.example/4'>充值中心</a></p>"));
    ctrl.ClickLinkByText("充值");
    // Link 2 has another text, link 4 only begins with the wanted one, and the bare word in the
    // second paragraph is no link.
    EXPECT_EQ(ctrl.seen, (std::vector<std::string>{"http://a.example/1", "http://a.example/3"}));
}

TEST(CHtmlCtrl, TakesThePlaceOfItsPlaceholder)
{
    plat::Wnd dialog;
    dialog.resize(300, 200);
    auto* placeholder = new QWidget(&dialog);
    plat::SetControlIdOf(placeholder, 180);
    placeholder->setGeometry(5, 6, 200, 58);
    // Declared after the dialog so that it is destroyed first; a Qt parent deletes the children it
    // still has, which must not happen to an object on the stack.
    CHtmlCtrl ctrl;
    ASSERT_TRUE(ctrl.CreateFromStatic(180, &dialog));
    EXPECT_EQ(ctrl.geometry(), QRect(5, 6, 200, 58));
    EXPECT_EQ(plat::FindControl(&dialog, 180), &ctrl);
    EXPECT_FALSE(ctrl.CreateFromStatic(999, &dialog));
}

} // namespace
