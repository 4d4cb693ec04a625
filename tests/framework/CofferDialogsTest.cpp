/*
 * Opens the coffer dialogs without running them and checks what their controls show, what OK reads
 * from them and what ends up in the profile files. Thin subclasses make the protected handlers
 * public, so a test can call OnInitDialog and OnOK itself. Values are set before OnInitDialog,
 * which puts them into the controls. The guarded edit is tested alone through window messages, and
 * some tests also save a picture of the form to the test output folder.
 */
#include <string>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "framework/CofferDlg.h"
#include "framework/CofferFixDlg.h"
#include "framework/CofferPwdDlg.h"
#include "framework/CofferTransferDlg.h"
#include "framework/GuardedEdit.h"
#include "framework/HtmlCtrl.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/Profile.h"
#include "tests/platform/core/TempDir.h"

namespace
{

// Opens the dialog's form without running it, and ends its run from inside when asked.
class PwdDlg : public CCofferPwdDlg
{
public:
    using CCofferPwdDlg::OnInitDialog;
    using CCofferPwdDlg::OnOK;
};

// OnOK stays protected here, because the test calls RememberAmount directly.
class TakeDlg : public CCofferTakeDlg
{
public:
    using CCofferTakeDlg::OnInitDialog;
};

class CofferDlg : public CCofferDlg
{
public:
    using CCofferDlg::OnInitDialog;
};

// OnOK is needed as well, since it writes the texts to the file and turns them into numbers.
class FixDlg : public CCofferFixDlg
{
public:
    using CCofferFixDlg::OnInitDialog;
    using CCofferFixDlg::OnOK;
};

TEST(CGuardedEdit, GivesNoTextUntilUnlocked)
{
    plat::EnsureMessageQueue();
    CGuardedEdit edit;
    edit.setText(QStringLiteral("13579"));
    // Filled beforehand, so the test can tell a refused read from one that wrote an empty string.
    char buffer[32] = "untouched";
    EXPECT_EQ(
        SendMessage(edit.Handle(), WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer)), 0);
    EXPECT_STREQ(buffer, "untouched");
    EXPECT_EQ(edit.GetText(15), "");
    char line[32] = {};
    // EM_GETLINE takes the room in the buffer from the buffer's own first word, here 31
    // characters.
    line[0] = 31;
    EXPECT_EQ(SendMessage(edit.Handle(), EM_GETLINE, 0, reinterpret_cast<LPARAM>(line)), 0);

    edit.Unlock();
    // The size 4 counts the terminator, so three of the five characters fit and 3 is returned.
    EXPECT_EQ(SendMessage(edit.Handle(), WM_GETTEXT, 4, reinterpret_cast<LPARAM>(buffer)), 3);
    EXPECT_STREQ(buffer, "135");
    EXPECT_EQ(edit.GetText(15), "13579");
    EXPECT_EQ(SendMessage(edit.Handle(), EM_GETLINE, 0, reinterpret_cast<LPARAM>(line)), 5);
    // The length is given because EM_GETLINE promises no terminator after the text.
    EXPECT_EQ(std::string(line, 5), "13579");
}

TEST(CCofferPwdDlg, DrawsTheChallengeFromItsGlyphsAndReadsTheAnswerOnOk)
{
    plat::EnsureMessageQueue();
    PwdDlg dlg;
    dlg.SetName("牌桌");
    dlg.SetChallenge(1234);
    ASSERT_TRUE(dlg.OnInitDialog());
    dlg.show();
    // Paints at once, so the back buffer holds the challenge before its pixels are read.
    dlg.UpdateWindow();
    const QImage& picture = dlg.BackBuffer();
    dlg.grab().save(QString::fromStdString(std::string(RUVO_TEST_OUTPUT) + "/coffer-pwd.png"));
    // The glyphs are drawn at this control's position, so the offsets below count from its left
    // edge.
    const QWidget* place = plat::FindControl(&dlg, IDC_COFFER_CHALLENGE);
    ASSERT_NE(place, nullptr);
    // Ink in each digit's cell and in the separator's; none between the separator and the digits.
    const auto inked = [&](int x0) {
        for (int y = 0; y < fw::kGlyphHeight; ++y)
            for (int x = 0; x < fw::kGlyphWidth; ++x)
                if (picture.pixel(place->x() + x0 + x, place->y() + y) == qRgb(0, 0, 0))
                    return true;
        return false;
    };
    // 1234 is drawn as 0000 and 1234: the first four digits start at 0 to 45, the separator at 64
    // and the last four at 80 to 125, each digit 15 after the one before.
    for (const int x : {0, 15, 30, 45, 64, 80, 95, 110, 125})
        EXPECT_TRUE(inked(x)) << x;
    // 160 lies beyond the last digit's cell, which starts at 125.
    EXPECT_FALSE(inked(160));
    EXPECT_EQ(dlg.AnswerEdit()->GetText(15), "");

    dlg.AnswerEdit()->setText(QStringLiteral("87654321"));
    dlg.OnOK();
    EXPECT_EQ(dlg.GetAnswer(), 87654321);
    // The base address already ends in a slash, and the page's path is joined on without a second
    // one.
    EXPECT_EQ(CCofferPwdDlg::HelpPageUrl("http://hall.example/"),
              "http://hall.example/security/calculate.html");
}

TEST(CCofferFixDlg, WritesTheSixTextsAndKeepsTheirNumbers)
{
    plat::EnsureMessageQueue();
    TempDir dir;
    FixDlg dlg;
    dlg.SetDataPath(dir.File("5001.dat"));
    dlg.SetAmounts({100, 200, 300, 400, 500, 600});
    ASSERT_TRUE(dlg.OnInitDialog());
    // The six edits have consecutive ids, so the first plus 2 is the third edit. It belongs to
    // Amounts()[2] and to the key Fix2.
    auto* third = static_cast<QLineEdit*>(plat::FindControl(&dlg, IDC_COFFER_FIX_FIRST + 2));
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->text(), QStringLiteral("300"));
    // The trailing letter separates the two results: the file keeps the text as typed, while the
    // number is read from the leading digits.
    third->setText(QStringLiteral("77x"));
    dlg.OnOK();
    EXPECT_EQ(dlg.Amounts()[2], 77);
    EXPECT_EQ(GetPrivateProfileString("FIXDEPOSIT", "Fix2", "", dir.File("5001.dat")), "77x");
    // Edits nobody touched are written too, here the sixth one.
    EXPECT_EQ(GetPrivateProfileString("FIXDEPOSIT", "Fix5", "", dir.File("5001.dat")), "600");
}

TEST(CCofferTakeDlg, ShowsTheRememberedAmountsAndAddsTheTypedOne)
{
    plat::EnsureMessageQueue();
    TempDir dir;
    const std::string ini = dir.File("ruvo.ini");
    WritePrivateProfileString("DEPOSIT", "Take", "500|1000|", ini);
    TakeDlg dlg;
    dlg.SetName("牌桌");
    dlg.SetIniPath(ini);
    ASSERT_TRUE(dlg.OnInitDialog());
    QComboBox* combo = dlg.AmountCombo();
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(1), QStringLiteral("1000"));
    EXPECT_EQ(combo->itemData(1).toInt(), 1000);

    // An amount already in the list adds no entry, so the count stays at 2.
    combo->setEditText(QStringLiteral("1000"));
    dlg.RememberAmount();
    EXPECT_EQ(combo->count(), 2);
    combo->setEditText(QStringLiteral("250"));
    dlg.RememberAmount();
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(GetPrivateProfileString("DEPOSIT", "Take", "", ini), "500|1000|250|");
    // The default comes back because remembering a taken amount writes nothing under the Save key.
    EXPECT_EQ(GetPrivateProfileString("DEPOSIT", "Save", "none", ini), "none");
    dlg.show();
    dlg.grab().save(QString::fromStdString(std::string(RUVO_TEST_OUTPUT) + "/coffer-take.png"));
}

TEST(CCofferDlg, ShowsTheBalanceUnderTheBanner)
{
    plat::EnsureMessageQueue();
    CofferDlg dlg;
    dlg.SetName("牌桌");
    dlg.SetBalance(123456);
    ASSERT_TRUE(dlg.OnInitDialog());
    const auto* balance = dynamic_cast<QLabel*>(plat::FindControl(&dlg, IDC_COFFER_BALANCE));
    // Null if the control is missing or is not a label.
    ASSERT_NE(balance, nullptr);
    EXPECT_EQ(balance->text(), QStringLiteral("123456 两"));
    ASSERT_NE(dlg.Banner(), nullptr);
    EXPECT_EQ(dlg.Banner()->geometry(), QRect(0, 0, dlg.width(), 58));
    // The accessor and the lookup by id must lead to the same widget.
    EXPECT_EQ(plat::FindControl(&dlg, IDC_COFFER_BANNER), static_cast<QWidget*>(dlg.Banner()));
    dlg.show();
    dlg.grab().save(QString::fromStdString(std::string(RUVO_TEST_OUTPUT) + "/coffer.png"));
}

} // namespace
