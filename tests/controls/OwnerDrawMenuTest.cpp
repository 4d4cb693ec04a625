/*
 * Exercises the owner-drawn menu from its item tree to its tracked popup, along with the style
 * that paints it and the buffered device context. Menu items live in a tree of menu objects that
 * is searched and edited by command. For display the tree is copied into a QMenu, whose style does
 * the measuring and drawing. Sizes are checked with fixed text metrics, so the figures do not
 * depend on installed fonts. The tracking test drives the real popup by key events.
 */
#include "controls/OwnerDrawMenu.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionMenuItem>
#include <QTimer>

#include "controls/MemoryDC.h"
#include "controls/MenuTemplates.h"
#include "controls/OwnerDrawMenuStyle.h"

namespace
{

// Every character 7 px wide (8 in bold), a menu line of 19 px.
ctl::MenuMetrics FixedMetrics()
{
    // Round figures that can be checked by hand: "abc" is 21 pixels wide, or 24 in bold.
    ctl::MenuMetrics metrics;
    metrics.textWidth = [](const QString& text, bool bold) {
        return static_cast<int>(text.size()) * (bold ? 8 : 7);
    };
    metrics.lineHeight = 19;
    return metrics;
}

class OwnerDrawMenuTest : public testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so the tests may use m_sub without
    // checking it. It points to the submenu inside m_menu, and a change made through either one is
    // visible through the other.
    void SetUp() override
    {
        m_menu.SetMetrics(FixedMetrics());
        ASSERT_TRUE(m_menu.LoadMenu(ctl::IDR_PLAYER_MENU));
        m_sub = m_menu.GetSubMenu(0);
        ASSERT_NE(m_sub, nullptr);
    }

    COwnerDrawMenu m_menu;
    COwnerDrawMenu* m_sub = nullptr;
};

} // namespace

TEST_F(OwnerDrawMenuTest, LoadsTheTemplateWithAPlainTopLevel)
{
    ASSERT_EQ(m_menu.GetMenuItemCount(), 1);
    // Only entries of the submenu carry the owner-draw flag; the top level has none.
    EXPECT_EQ(m_menu.GetItem(0)->flags & MF_OWNERDRAW, 0u);
    ASSERT_EQ(m_sub->GetMenuItemCount(), 11);
    EXPECT_NE(m_sub->GetItem(0)->flags & MF_OWNERDRAW, 0u);
    EXPECT_EQ(m_sub->GetMenuItemID(0), 1900u);
    EXPECT_TRUE(m_sub->GetItem(1)->IsSeparator());
    EXPECT_EQ(m_sub->GetItem(10)->text, QString::fromUtf8("呼叫玩家"));
    EXPECT_FALSE(m_menu.LoadMenu(999));
}

TEST_F(OwnerDrawMenuTest, FindsCommandsDepthFirstAndSetsTextInSubMenus)
{
    // The search returns the menu that holds the command, not the one it was started on, and the
    // position counts within that menu. A miss gives null and sets the position to -1.
    int position = -1;
    EXPECT_EQ(m_menu.FindItem(1903, position), m_sub);
    EXPECT_EQ(position, 5);
    EXPECT_EQ(m_menu.FindItem(4242, position), nullptr);
    EXPECT_EQ(position, -1);

    EXPECT_TRUE(m_menu.SetItemText(1903, "\xBB\xFD\xB7\xD6")); // "积分" in GBK
    EXPECT_EQ(m_sub->GetItem(5)->text, QString::fromUtf8("积分"));
    EXPECT_FALSE(m_menu.SetItemText(4242, "x"));

    // Silver first: remove 1904 and insert it again before 1902, by command.
    EXPECT_TRUE(m_menu.RemoveMenu(1904, MF_BYCOMMAND));
    // Both calls go to the top menu, though the commands sit in its submenu. 1902 stood at
    // position 4; the inserted item takes that place and pushes it to 5.
    EXPECT_TRUE(m_menu.InsertMenuW(1902, MF_BYCOMMAND, 1904, QString::fromUtf8("银子")));
    EXPECT_EQ(m_sub->GetMenuItemID(4), 1904u);
    EXPECT_EQ(m_sub->GetMenuItemID(5), 1902u);

    // The return value is the state before the change, here enabled. An unknown command gives all
    // bits set, which no real state equals.
    EXPECT_EQ(m_menu.EnableMenuItem(1905, MF_GRAYED), MF_ENABLED);
    EXPECT_NE(m_menu.GetMenuState(1905, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_EQ(m_menu.EnableMenuItem(4242, MF_GRAYED), 0xFFFFFFFFu);

    QPixmap portrait(16, 16);
    EXPECT_TRUE(m_menu.ModifyItem("Bob", 1900, &portrait));
    EXPECT_EQ(m_sub->GetItem(0)->text, "Bob");
    EXPECT_EQ(m_sub->GetItem(0)->imageIndex, 0);
    // A null text keeps the old text, while a null picture removes the picture and sets the index
    // back to -1.
    EXPECT_TRUE(m_menu.ModifyItem(nullptr, 1900, nullptr));
    EXPECT_EQ(m_sub->GetItem(0)->text, "Bob");
    EXPECT_EQ(m_sub->GetItem(0)->imageIndex, -1);
    EXPECT_FALSE(m_menu.ModifyItem("x", 4242, nullptr));
}

TEST(OwnerDrawMenu, CommandZeroIsASeparatorAndMeasuresHalfALine)
{
    COwnerDrawMenu menu;
    menu.SetMetrics(FixedMetrics());
    // Command 0 makes a separator even though MF_STRING and a text are given.
    menu.AppendMenu(MF_STRING, 0, "not shown");
    menu.AppendMenu(MF_STRING, 7, "abc");
    menu.SetBoldItem(7);
    ASSERT_TRUE(menu.GetItem(0)->IsSeparator());

    int width = -1, height = -1;
    menu.MeasureItem(*menu.GetItem(0), width, height);
    EXPECT_EQ(width, 0);
    // Half of 19 in whole numbers.
    EXPECT_EQ(height, 9);
    menu.MeasureItem(*menu.GetItem(1), width, height);
    EXPECT_EQ(width, 3 * 8 + 2 * 16 + 1); // bold text, two icon widths and one pixel
    EXPECT_EQ(height, 19);                // icon 15 + 4 stays below the menu line
}

TEST(OwnerDrawMenu, AlignsAcceleratorsToTheWidestText)
{
    COwnerDrawMenu menu;
    menu.SetMetrics(FixedMetrics());
    menu.AppendMenuW(MF_STRING, 1, "Open\tCtrl+O");
    menu.AppendMenuW(MF_STRING, 2, "Ab\tF2");
    menu.AppendMenuW(MF_STRING, 3, "Quit");
    // Texts are padded with blanks until the tabs line up: "Open" is 28 pixels and gets one blank,
    // making 35; "Ab" is 14 and needs three blanks of 7 to reach 35. "Quit" has no tab and is left
    // alone.
    menu.AlignAccelerators();
    EXPECT_EQ(menu.GetItem(0)->text, "Open \tCtrl+O");
    EXPECT_EQ(menu.GetItem(1)->text, "Ab   \tF2");
    EXPECT_EQ(menu.GetItem(2)->text, "Quit");
}

TEST(OwnerDrawMenu, DrawsItemsWithTheOwnerDrawnGeometry)
{
    // The width is 40 + 2 * 16 + 1 = 73. The height is the larger of the menu line and the icon
    // plus 4: 15 + 4 just equals 19, while 20 + 4 = 24 exceeds it.
    EXPECT_EQ(ctl::MeasureMenuItem(false, 40, 16, 15, 19), QSize(73, 19));
    EXPECT_EQ(ctl::MeasureMenuItem(false, 40, 16, 20, 19), QSize(73, 24));
    // Each channel moves by the given share towards 255: 100 + 155 * 0.5 = 177.5, cut to 177. A
    // share above 1 leaves the colour unchanged.
    EXPECT_EQ(ctl::Lighten(RGB(0, 100, 255), 0.5), RGB(127, 177, 255));
    EXPECT_EQ(ctl::Lighten(RGB(0, 100, 255), 1.5), RGB(0, 100, 255));

    // A selected flat item: highlight frame at the edge, the lightened fill inside.
    ctl::OwnerDrawMenuStyle style(true);
    QMenu menu;
    // QWidget does not take ownership of a style. It is declared before the menu, so it is
    // destroyed after it.
    menu.setStyle(&style);
    QAction* action = menu.addAction("Item");
    QStyleOptionMenuItem option;
    // Overwrites the rectangle and the state, so both are set after this call.
    option.initFrom(&menu);
    option.rect = QRect(0, 0, 100, 19);
    option.text = action->text();
    option.menuItemType = QStyleOptionMenuItem::Normal;
    option.state = QStyle::State_Enabled | QStyle::State_Selected;
    QImage image(100, 19, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        style.drawControl(QStyle::CE_MenuItem, &option, &painter, &menu);
    }
    EXPECT_EQ(image.pixel(0, 0), qRgb(49, 106, 197));
    const COLORREF fill = ctl::Lighten(RGB(49, 106, 197), 0.7);
    EXPECT_EQ(image.pixel(5, 5), qRgb(GetRValue(fill), GetGValue(fill), GetBValue(fill)));
}

TEST(CMemoryDC, DrawsAtTargetCoordinatesAndCopiesBackOnDestruction)
{
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::black);
    plat::Dc target(image);
    {
        // The buffer takes the target's own coordinates, so the same rectangles work with or
        // without it. Leaving the block copies it back.
        CMemoryDC memory(target, RECT{5, 2, 15, 8});
        memory.FillSolidRect(RECT{5, 2, 10, 8}, RGB(0, 255, 0));
        memory.FillSolidRect(RECT{10, 2, 15, 8}, RGB(0, 0, 255));
        EXPECT_EQ(image.pixel(6, 3), qRgb(0, 0, 0)); // nothing reaches the target before the end
    }
    EXPECT_EQ(image.pixel(5, 2), qRgb(0, 255, 0));
    // Right and bottom edges are exclusive: (14, 7) is the last pixel inside, and (15, 7) below
    // must stay black.
    EXPECT_EQ(image.pixel(14, 7), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(4, 2), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(15, 7), qRgb(0, 0, 0));
}

TEST_F(OwnerDrawMenuTest, BuildsTheQtMenuThatIsTracked)
{
    m_menu.EnableMenuItem(1905, MF_GRAYED);
    m_menu.CheckMenuItem(32782, MF_CHECKED);
    m_menu.SetItemText(1900, "A&B");
    // Set on the submenu itself, as that is the menu handed to FillQMenu.
    m_sub->SetBoldItem(1901);
    ctl::OwnerDrawMenuStyle style(true);
    QMenu menu;
    ctl::FillQMenu(*m_sub, menu, style);
    const QList<QAction*> actions = menu.actions();
    ASSERT_EQ(actions.size(), 11);
    EXPECT_EQ(menu.style(), &style);
    // The command travels in the action's data, and actions keep the positions of the menu items,
    // separators included.
    EXPECT_EQ(actions[0]->data().toInt(), 1900);
    EXPECT_EQ(actions[0]->text(), "A&&B"); // no mnemonic from a name
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_TRUE(actions[2]->font().bold());
    EXPECT_TRUE(actions[8]->isChecked());
    EXPECT_FALSE(actions[10]->isEnabled());
    EXPECT_TRUE(actions[9]->isSeparator());
    // A separator keeps its half line in the tracked menu.
    EXPECT_EQ(menu.actionGeometry(actions[1]).height(), 9);
    EXPECT_EQ(menu.actionGeometry(actions[2]).height(), 19);
}

TEST_F(OwnerDrawMenuTest, TrackingReturnsTheChosenCommand)
{
    // Chooses the second enabled item from the keyboard once the popup runs.
    QTimer::singleShot(0, [] {
        // Runs inside the event loop of the popup. The timer has to be set before TrackPopupMenu,
        // which does not return until the popup closes.
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);
        // The first Down selects 1900, the second passes over the separator to 1901, and Return
        // chooses it.
        for (int key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(popup, &press);
        }
    });
    EXPECT_EQ(m_sub->TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, 100, 100), 1901);

    QTimer::singleShot(0, [] {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(QApplication::activePopupWidget(), &escape);
    });
    // Escape closes the popup without a choice, which is reported as 0; no command can be mistaken
    // for it, since command 0 is a separator.
    EXPECT_EQ(m_sub->TrackPopupMenu(TPM_RETURNCMD, 100, 100), 0);
}
