/*
 * Drives a CGameChatView through window messages, button commands and direct calls, and checks
 * what it sends, shows and opens. The fixture replaces the clock with a plain counter and the view
 * with a subclass whose connection and link opener only write things down, so no server and no
 * real waiting are involved. A test on the fixture starts from a view of 300 by 200 that has been
 * initialised and told that the room was entered. The last test does without the fixture and works
 * the face picker alone, with a small receiver as its owner.
 */
#include "framework/GameChatView.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QTextDocument>

#include "controls/ChatRichEdit.h"
#include "controls/ImageButton.h"
#include "framework/FaceWnd.h"
#include "framework/GameConnection.h"
#include "platform/core/Text.h"
#include "platform/core/Tick.h"
#include "tests/platform/core/TempDir.h"

namespace
{

// What the pane sends, without a server.
class RecordingConnection : public CGameConnection
{
public:
    BOOL SendChat(const std::string& gbk) override
    {
        // The prefix tells which of the two send calls was used, so one list shows both the route
        // and the order.
        sent.push_back("echo:" + gbk);
        return TRUE;
    }
    BOOL SendChat2(const std::string& gbk) override
    {
        sent.push_back("plain:" + gbk);
        return TRUE;
    }
    std::vector<std::string> sent;
};

class TestChatView : public CGameChatView
{
public:
    CGameConnection* Connection() const override { return &connection; }
    void OpenLink(const std::string& url, int sign) override
    {
        opened.push_back(url + "|" + std::to_string(sign));
    }
    void ShowCoffer(BOOL on) { ShowCofferButton(on); }
    std::string Shown() const { return Display()->document()->toPlainText().toStdString(); }

    // Mutable because Connection() is const yet hands out a non-const pointer to this member.
    mutable RecordingConnection connection;
    std::vector<std::string> opened;
};

class ChatView : public testing::Test
{
protected:
    ChatView()
    {
        // The lambda holds `this`, so the destructor must put an empty source back before m_now is
        // gone.
        plat::SetTickSource([this] { return m_now; });
        m_view.resize(300, 200);
        m_view.OnInitialUpdate();
        SendMessage(m_view.Handle(), WM_GAME_ROOMENTERED, 0, 0);
    }
    ~ChatView() override { plat::SetTickSource({}); }
    void Type(const std::string& utf8)
    {
        // SendMessage returns only after the view has handled the message, so the pointer into the
        // caller's string stays valid long enough.
        SendMessage(m_view.Handle(), WM_CHAT_SETINPUT, reinterpret_cast<WPARAM>(utf8.c_str()), 0);
    }
    void Enter()
    {
        // Presses Enter as a click command from control 1, which needs neither a key event nor the
        // focus.
        SendMessage(m_view.Handle(), WM_COMMAND, plat::MakeCommandParam(1, plat::BN_CLICKED), 0);
    }

    std::uint32_t m_now = 50000;
    TestChatView m_view;
};

TEST_F(ChatView, EnterSendsOnceEveryTwoSeconds)
{
    Enter(); // nothing typed: nothing sent, no tick taken
    Type("hello");
    Enter();
    EXPECT_EQ(m_view.Input()->currentText().toStdString(), "");
    Type("again");
    // The first line went out at 50000. At 51999 only 1999 ms have passed and Enter is refused;
    // one more makes exactly 2000 and the line goes, so the limit itself is enough.
    m_now += 1999;
    Enter();
    EXPECT_EQ(m_view.Input()->currentText().toStdString(), "again"); // kept for later
    m_now += 1;
    Enter();
    // The "plain:" prefix shows that Enter goes through SendChat2.
    EXPECT_EQ(m_view.connection.sent, (std::vector<std::string>{"plain:hello", "plain:again"}));
    // The history keeps what was sent.
    ASSERT_EQ(m_view.Input()->count(), 2);
    // The newer line is at index 1, so the history grows at its end.
    EXPECT_EQ(m_view.Input()->itemText(1).toStdString(), "again");
    // Enter writes no local line.
    EXPECT_EQ(m_view.Shown().find("我说"), std::string::npos);
}

TEST_F(ChatView, LongLineIsCutOnACharacterBoundary)
{
    // 60 letters and one two-byte GBK character make 62 bytes. The character goes as a whole,
    // leaving 60, rather than leaving its first byte at the end of the line.
    Type(std::string(60, 'a') + "中");
    Enter();
    ASSERT_EQ(m_view.connection.sent.size(), 1u);
    EXPECT_EQ(m_view.connection.sent[0], "plain:" + std::string(60, 'a'));
}

TEST_F(ChatView, EchoAndFacesWriteTheirLines)
{
    Type("hi");
    m_view.SendTypedLineEcho();
    // Steps past the two-second gap so that the line just sent cannot hold back the face.
    m_now += 2000;
    SendMessage(m_view.Handle(), WM_CHAT_FACEPICKED, 12, 0);
    EXPECT_EQ(m_view.connection.sent, (std::vector<std::string>{"echo:hi", "echo:<><z=12>"}));
    EXPECT_NE(m_view.Shown().find("我说：hi"), std::string::npos);
}

TEST_F(ChatView, OpensOnlyTrustedLinks)
{
    m_view.AppendNotice(
        "<notify><l=http://example.com/n,e=l>news<> <l=file:///etc/passwd,e=l>bad<>");
    // A click hands over the visible text. "news" and "bad" are looked up among the notice's
    // links, while the other two are addresses themselves; only the http and https targets reach
    // OpenLink.
    for (const char* clicked : {"news", "bad", "https://direct.example/x", "javascript:x"})
        SendMessage(m_view.Handle(), WM_CHAT_OPENLINK, reinterpret_cast<WPARAM>(clicked), 0);
    EXPECT_EQ(m_view.opened,
              (std::vector<std::string>{"http://example.com/n|0", "https://direct.example/x|0"}));
}

TEST_F(ChatView, LayoutWithAndWithoutTheCofferButton)
{
    const int h = m_view.Input()->height();
    EXPECT_EQ(m_view.Input()->geometry(), QRect(0, 200 - h, 300 - h, h));
    m_view.ShowCoffer(TRUE);
    // With the coffer button the input starts at 2h + 15 and still ends at the right edge; for h =
    // 20 that is 55 to 300. Without it, the input starts at 0 and leaves a strip h wide on the
    // right.
    EXPECT_EQ(m_view.Input()->geometry(), QRect(2 * h + 15, 200 - h, 300 - 2 * h - 15, h));
    EXPECT_EQ(m_view.Display()->geometry(), QRect(0, 0, 300, 200 - h));
    m_view.show();
    m_view.AppendNotice(plat::Utf8ToGbk("<notify><c=255>公告<> 欢迎"));
    m_view.PaintNow();
    m_view.grab().save(QString::fromStdString(std::string(RUVO_TEST_OUTPUT) + "/chatview.png"));
}

TEST_F(ChatView, FaceButtonOpensThePickerAboveIt)
{
    TempDir dir;
    QImage face(20, 20, QImage::Format_RGB32);
    face.fill(Qt::red);
    // Cells are 24 pixels and a row is 240 wide, so ten faces fit and the eleventh starts a second
    // row: 240 by 48.
    for (int i = 1; i <= 11; ++i)
        face.save(QString::fromStdString(dir.File(std::to_string(i) + ".bmp")), "BMP");
    m_view.SetFaceFolder(dir.Path() + "/");
    m_view.show();
    SendMessage(m_view.Handle(), WM_COMMAND, plat::MakeCommandParam(2, plat::BN_CLICKED), 0);
    ASSERT_NE(m_view.FacePicker(), nullptr);
    EXPECT_TRUE(m_view.FacePicker()->isVisible());
    EXPECT_EQ(m_view.FacePicker()->size(), QSize(240, 48));
    const QWidget* button = plat::FindControl(&m_view, 2);
    ASSERT_NE(button, nullptr);
    const QPoint corner = button->mapToGlobal(QPoint(button->width(), 0));
    // QRect::bottomRight() is the last pixel inside, so adding (1, 1) gives the outer corner,
    // which must meet the button's top right.
    EXPECT_EQ(m_view.FacePicker()->geometry().bottomRight() + QPoint(1, 1), corner);
}

TEST_F(ChatView, AppendAndClearTakeUtf8)
{
    // WM_CHAT_APPEND takes UTF-8, whereas AppendNotice is handed GBK in the layout test.
    const std::string line = "<c=255>红字\r\n";
    SendMessage(m_view.Handle(), WM_CHAT_APPEND, reinterpret_cast<WPARAM>(line.c_str()), 0);
    EXPECT_NE(m_view.Shown().find("红字"), std::string::npos);
    SendMessage(m_view.Handle(), WM_CHAT_CLEAR, 0, 0);
    EXPECT_EQ(m_view.Shown(), "");
}

TEST(CFaceWnd, PicksTheFaceItShows)
{
    TempDir dir;
    QImage face(20, 20, QImage::Format_RGB32);
    face.fill(Qt::yellow);
    // With the broken 2.bmp there are five files, and two count: 1.bmp and 12abc.bmp, whose
    // leading digits give face 12. Number 0, a name without a number and an unreadable image are
    // left out.
    for (const char* name : {"1.bmp", "12abc.bmp", "0.bmp", "smile.bmp"})
        ASSERT_TRUE(face.save(QString::fromStdString(dir.File(name)), "BMP"));
    dir.Write("2.bmp", "not a bitmap");
    struct Owner : plat::Receiver {
        bool HandleMessage(plat::WindowHandle, UINT message, WPARAM wParam, LPARAM,
                           LRESULT&) override
        {
            if (message == WM_CHAT_FACEPICKED)
                picked.push_back(static_cast<int>(wParam));
            return true;
        }
        std::vector<int> picked;
    } owner;
    const plat::WindowHandle handle = plat::CreateWindowHandle(&owner);
    CFaceWnd picker;
    picker.SetOwnerView(handle);
    picker.SetFaceFolder(dir.Path() + "/");
    EXPECT_EQ(picker.LoadFaces(), 2);
    EXPECT_EQ(picker.PickerWidth(), 240);
    EXPECT_EQ(picker.PickerHeight(), 24);
    EXPECT_EQ(picker.Button(1)->geometry(), QRect(24, 0, 24, 24));
    picker.show();
    picker.Button(1)->click();
    EXPECT_EQ(owner.picked, std::vector<int>{12});
    EXPECT_FALSE(picker.isVisible());
    plat::DestroyWindowHandle(handle);
}

} // namespace
