/*
 * Compares pictures of a CFocusButton in three states: untouched, after a mouse click, and with
 * tab focus. The untouched picture is taken first, since both later states are judged against it.
 */
#include "controls/FocusButton.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

TEST(CFocusButton, AClickLeavesNoFocusAndTabFocusDrawsAMark)
{
    QWidget window;
    window.resize(200, 100);
    // Created first, so it comes before the tested button in the tab order. The window owns both
    // buttons and deletes them.
    auto* other = new CFocusButton(QStringLiteral("其他"), &window);
    other->setGeometry(0, 0, 60, 24);
    auto* button = new CFocusButton(QStringLiteral("托管"), &window);
    button->setGeometry(100, 50, 50, 24);
    window.show();
    window.activateWindow();
    // A widget has focus only in an active window, so the pending show and activation events are
    // handled before the first picture.
    QApplication::processEvents();
    const QImage plain = button->grab().toImage();

    const QPointF at(25, 12);
    QMouseEvent press(QEvent::MouseButtonPress, at, button->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, {});
    QApplication::sendEvent(button, &press);
    // The button state of a release describes the moment after it, hence NoButton here and
    // LeftButton in the press.
    QMouseEvent release(QEvent::MouseButtonRelease, at, button->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, {});
    QApplication::sendEvent(button, &release);
    EXPECT_FALSE(button->hasFocus());
    EXPECT_EQ(button->grab().toImage(), plain);

    button->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(button->hasFocus());
    const QImage marked = button->grab().toImage();
    // The mark runs along the inset edge in the text colour.
    const QRgb text = button->palette().color(QPalette::ButtonText).rgb();
    // Counts pixels along the mark's top row, leaving out the inset at both ends of the 50-pixel
    // width. Asking for more than 10 instead of a full row lets a mark with gaps pass.
    int onMark = 0;
    for (int x = CFocusButton::kMarkInset; x < 50 - CFocusButton::kMarkInset; ++x)
        onMark += marked.pixel(x, CFocusButton::kMarkInset) == text ? 1 : 0;
    EXPECT_GT(onMark, 10);
    EXPECT_NE(marked, plain);
    marked.save(QString::fromStdString(std::string(RUVO_TEST_OUTPUT) + "/focus-button.png"));
}
