/*
 * Runs the two dialogs for leaving a game with neither a server nor a user. For the request
 * dialog, RequestDlg keeps the reasons in a list and answers with `sendWorks`, while Run plays the
 * user from inside the modal loop; the tests then look at the dialog's result, the request count
 * in the game state and the chat lines. For the reply popup, the owner is a plain window whose
 * queue receives the answer, and Replies collects it from there. Both fixtures build on PanelApp,
 * which supplies the state, the players and the chat.
 */
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "client/ExitReplyPopup.h"
#include "client/ExitRequestDlg.h"
#include "controls/LinkStatic.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Blit.h"
#include "platform/gui/UiPump.h"
#include "tests/client/PanelApp.h"

namespace
{

using paneltest::PanelApp;

// The request goes to a list instead of the server.
class RequestDlg : public CExitRequestDlg
{
public:
    std::vector<std::string> sent;
    bool sendWorks = true;

protected:
    bool SendExitRequest(std::string_view reason) override
    {
        sent.emplace_back(reason);
        return sendWorks;
    }
};

class ExitDialogs : public testing::Test
{
protected:
    QPushButton* Button(QWidget& dlg, int id)
    {
        // Null both for an unknown id and for a control of another class.
        return qobject_cast<QPushButton*>(plat::FindControl(&dlg, id));
    }
    QLineEdit* Reason(QWidget& dlg)
    {
        return qobject_cast<QLineEdit*>(plat::FindControl(&dlg, CExitRequestDlg::kReasonId));
    }
    // Runs the dialog, does `act` inside its modal loop and ends it with 7 unless it ended.
    INT_PTR Run(RequestDlg& dlg, const std::function<void()>& act)
    {
        // The zero timer fires once DoModal runs its loop, so `act` finds the dialog open. The
        // result is 7 when `act` left the dialog running, and the tests read it as "did not
        // close". The captured references stay valid because DoModal returns after the dialog has
        // ended.
        QTimer::singleShot(0, [&] {
            act();
            if (dlg.IsModalRunning())
                dlg.EndDialog(7);
        });
        return dlg.DoModal(nullptr);
    }

    paneltest::TempDir dir;
    PanelApp app{dir};
    plat::UiPump pump;
};

TEST_F(ExitDialogs, TheRequestDialogOffersWhatTheDealAllows)
{
    struct Case {
        const char* name;
        int used;
        int noEscape;
        const char* caption;
        bool enabled;
        bool forcedShown;
        int requestX;
        // 7 where IDOK must not end the dialog. The test sends the command instead of clicking, so
        // it arrives even when the button is hidden.
        INT_PTR okResult;
    } cases[] = {
        {"no request used", 0, 0, "请求退出(2)", true, true, 22, IDOK},
        {"one used", 1, 0, "请求退出(1)", true, true, 22, IDOK},
        {"both used", 2, 0, "请求退出(0)", false, true, 22, IDOK},
        {"no escape", 0, 1, "请求退出(2)", true, false, 62, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The state is set before the dialog is built, as the checks read the caption and buttons
        // of a dialog that has not run yet. Both values are set in each case because the app
        // outlives the loop.
        app.State().SetExitRequests(PanelApp::kChair, c.used);
        app.State().Set(offsetof(rules::GameSnapshotRecord, anyOption4000), c.noEscape);
        RequestDlg dlg;
        QPushButton* request = Button(dlg, CExitRequestDlg::kRequestId);
        ASSERT_NE(request, nullptr);
        EXPECT_EQ(request->text().toStdString(), c.caption);
        EXPECT_EQ(request->isEnabled(), c.enabled);
        // The dialog is not shown yet, so isVisible would be false for its controls in any case;
        // isHidden tells whether this one was hidden explicitly.
        EXPECT_EQ(!Button(dlg, IDOK)->isHidden(), c.forcedShown);
        EXPECT_EQ(request->x(), DpiScaleX(c.requestX));
        // OK leaves only while the deal has no no-escape flag.
        EXPECT_EQ(Run(dlg, [&] { SendMessage(dlg.Handle(), WM_COMMAND, IDOK, 0); }), c.okResult);
    }
}

TEST_F(ExitDialogs, EnterInTheReasonNeverLeaves)
{
    RequestDlg dlg;
    EXPECT_EQ(Run(dlg,
                  [&] {
                      Reason(dlg)->setFocus();
                      QTest::keyClick(Reason(dlg), Qt::Key_Return);
                      QTest::keyClick(Reason(dlg), Qt::Key_Enter);
                  }),
              7);
    EXPECT_TRUE(dlg.sent.empty());
}

TEST_F(ExitDialogs, TheReasonHoldsFortyBytesOfText)
{
    // The limit counts bytes, two for a Chinese character: 20 of the 25 fill the 40 bytes. In the
    // last case 39 + 2 = 41 is over, so the character is dropped whole instead of being split.
    struct Case {
        const char* name;
        QString typed;
        QString kept;
    } cases[] = {
        {"ascii", QString(45, u'a'), QString(40, u'a')},
        {"chinese", QString(25, u'汉'), QString(20, u'汉')},
        {"a character across the limit", QString(39, u'a') + u'汉', QString(39, u'a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RequestDlg dlg;
        dlg.show();
        // One key press a character, as typing (or an input method) delivers them.
        for (const QChar ch : c.typed) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(Reason(dlg), &press);
        }
        EXPECT_EQ(Reason(dlg)->text(), c.kept);
        dlg.PaintNow();
        dlg.grab().save(
            QString::fromStdString(std::string(RUVO_TEST_OUTPUT) + "/exit-request.png"));
    }
}

TEST_F(ExitDialogs, ASentRequestIsCountedAndAnnouncedAndAFailedOneIsNot)
{
    {
        RequestDlg dlg;
        dlg.sendWorks = false;
        Reason(dlg)->setText(QStringLiteral("有事"));
        // A failed send leaves the dialog open, hence 7, and touches neither the count nor the
        // chat.
        EXPECT_EQ(Run(dlg, [&] { Button(dlg, CExitRequestDlg::kRequestId)->click(); }), 7);
        EXPECT_EQ(dlg.sent, std::vector<std::string>{"\xD3\xD0\xCA\xC2"}); // GBK
        EXPECT_EQ(app.State().GetExitRequests(PanelApp::kChair), 0);
        EXPECT_TRUE(app.chat.empty());
    }
    RequestDlg dlg;
    EXPECT_EQ(Run(dlg, [&] { Button(dlg, CExitRequestDlg::kRequestId)->click(); }), IDCANCEL);
    EXPECT_EQ(app.State().GetExitRequests(PanelApp::kChair), 1);
    EXPECT_EQ(app.chat, std::vector<std::string>{" <c=2906200>alice请求退出 \r\n"});
    // A name's own tags open nothing in the line.
    std::strcpy(app.Room().MutablePlayer(PanelApp::kChair)->name, "<s=300>al>ice");
    app.chat.clear();
    // One request is counted by now, so the button is still enabled; with two it would be disabled
    // and the click would do nothing.
    RequestDlg again;
    Run(again, [&] { Button(again, CExitRequestDlg::kRequestId)->click(); });
    // The name loses its angle brackets but keeps the text between them, while the line's own
    // colour tag stays whole.
    EXPECT_EQ(app.chat, std::vector<std::string>{" <c=2906200>s=300alice请求退出 \r\n"});
}

// Another player's request, as the player list shows it.
class ReplyPopup : public ExitDialogs
{
protected:
    // Returns a popup that the test deletes itself, or null if Show fails.
    CExitReplyPopup* Open(int requester, const char* reason)
    {
        auto* popup = new CExitReplyPopup(owner.Handle(), requester, reason);
        popup->SetBkColour(0x808000);
        popup->SetGradientColour(0x808000);
        popup->SetSize(DpiScaleX(200), DpiScaleY(105));
        popup->SetShowSeconds(30);
        if (!popup->Show(CExitReplyPopup::kTemplateId, nullptr))
            return nullptr;
        // Risen all the way.
        popup->setGeometry(popup->Left(), 0, DpiScaleX(200), DpiScaleY(105));
        popup->show();
        return popup;
    }
    std::vector<MSG> Replies()
    {
        std::vector<MSG> replies;
        MSG msg{};
        // The range holds just this one message, so others stay in the queue; PM_REMOVE means that
        // a second call sees newer replies only.
        while (PeekMessage(&msg, owner.Handle(), WM_GAME_EXITREPLY, WM_GAME_EXITREPLY, PM_REMOVE))
            replies.push_back(msg);
        return replies;
    }
    plat::Wnd owner;
};

TEST_F(ReplyPopup, AnswersOnceAndItsLinksThenStopAnswering)
{
    CExitReplyPopup* popup = Open(5002, "\xD3\xD0\xCA\xC2");
    ASSERT_NE(popup, nullptr);
    popup->PaintNow();
    popup->grab().save(QString::fromStdString(std::string(RUVO_TEST_OUTPUT) + "/exit-popup.png"));
    auto* name = qobject_cast<QLabel*>(plat::FindControl(popup, CExitReplyPopup::kNameId));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("bob"));
    QWidget* refuse = plat::FindControl(popup, CExitReplyPopup::kRefuseId);
    QWidget* agree = plat::FindControl(popup, CExitReplyPopup::kAgreeId);
    QTest::mouseClick(refuse, Qt::LeftButton);
    QTest::mouseClick(agree, Qt::LeftButton);
    // The command also goes straight to the popup, so the check covers its handler and not just
    // links that no longer react to the mouse.
    SendMessage(popup->Handle(), WM_COMMAND,
                plat::MakeCommandParam(CExitReplyPopup::kAgreeId, STN_CLICKED), 0);
    const std::vector<MSG> replies = Replies();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].wParam, 5002u);
    // 0 is the refusal, the link clicked first; wParam carries the requester.
    EXPECT_EQ(replies[0].lParam, 0);
    EXPECT_TRUE(popup->IsClosing());
    delete popup;
}

TEST_F(ReplyPopup, ARequesterWithoutAPortraitFileShowsTheDefaultOne)
{
    const plat::Bitmap fallback = plat::LoadResourceBitmap(CExitReplyPopup::kDefaultPortrait);
    ASSERT_FALSE(fallback.IsNull());
    // 5003 has a portrait file, 5002 has none.
    app.Room().MutablePlayer(1)->portraitId = 7;
    // The file name 7_0.bmp below starts with the portrait id just given to the player at index 1,
    // requester 5003.
    const std::filesystem::path faces = dir.Path() / "Share/Image/portrait";
    std::filesystem::create_directories(faces);
    plat::Bitmap own(32, 32, RGB(200, 10, 10));
    ASSERT_TRUE(own.Image().save(QString::fromStdString((faces / "7_0.bmp").string()), "BMP"));
    struct Case {
        int requester;
        QImage expected;
    } cases[] = {{5002, fallback.Image()}, {5003, own.Image()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requester);
        CExitReplyPopup* popup = Open(c.requester, "");
        ASSERT_NE(popup, nullptr);
        auto* face = qobject_cast<QLabel*>(plat::FindControl(popup, CExitReplyPopup::kPortraitId));
        ASSERT_NE(face, nullptr);
        // Both sides are brought to one format, since QImage's equality would otherwise see a
        // difference in format as a difference in the picture.
        EXPECT_EQ(face->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
                  c.expected.convertToFormat(QImage::Format_RGB32));
        delete popup;
    }
}

} // namespace
