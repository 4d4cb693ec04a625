/*
 * Checks the button's look in two layers. The first tests call the colour and image functions in
 * ctl directly and compare exact colours, using images one pixel high so that each pixel is a case
 * of its own. The later ones run CImageButton as a live widget: Send and hand-made events drive
 * it, and PixelOf reads back what it painted. Widgets need a QApplication, which must exist before
 * these tests run.
 */
#include "controls/ButtonLook.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>

#include "controls/ImageButton.h"

TEST(ButtonLook, ShiftColourKeepsTheHue)
{
    // The shift is cut to the room that the channels have, so their differences survive. 0x102030
    // by -32 can fall by just 16 before its lowest channel, 0x10, reaches 0, which gives 0x001020;
    // clamping each channel by itself would give 0x000010. Likewise 0xFF0000 by 10 stays as it is,
    // because one channel is already full, and 0x808080 by 200 rises by 127 to white.
    const struct {
        COLORREF colour;
        int shift;
        COLORREF result;
    } cases[] = {
        {0x808080, 200, 0xFFFFFF},  {0x808080, -200, 0x000000}, {0xFF0000, 10, 0xFF0000},
        {0xFFFFFF, -255, 0x000000}, {0x102030, 16, 0x203040},   {0x102030, -32, 0x001020},
        {0x000000, 0, 0x000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.colour << " by " << std::dec << c.shift);
        EXPECT_EQ(ctl::ShiftColour(c.colour, c.shift), c.result);
    }
}

TEST(ButtonLook, ChoosesColoursByState)
{
    // The state is hover, pressed, focused, and the choice is a pair of colour indices. The last
    // row has hover and focus together and expects the hover pair, so hover must be tested before
    // focus.
    const struct {
        ctl::ButtonState state;
        ctl::ButtonColourChoice choice;
    } cases[] = {
        {{false, false, false}, {2, 3}}, {{true, false, false}, {0, 1}},
        {{false, true, false}, {0, 1}},  {{false, false, true}, {4, 3}},
        {{true, false, true}, {0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state.hover << c.state.pressed << c.state.focused);
        EXPECT_EQ(ctl::ChooseButtonColours(c.state), c.choice);
    }
}

TEST(ButtonLook, GreyCopyKeepsBlackAndTheMask)
{
    // ARGB32 is not premultiplied, so the third pixel keeps its white under an alpha of 0 and the
    // test can check colour and mask apart.
    QImage icon(3, 1, QImage::Format_ARGB32);
    icon.setPixel(0, 0, qRgba(0, 0, 0, 255));
    icon.setPixel(1, 0, qRgba(255, 0, 0, 255));
    icon.setPixel(2, 0, qRgba(255, 255, 255, 0));
    const QImage grey = ctl::GreyCopy(icon);
    EXPECT_EQ(grey.pixel(0, 0), qRgba(0, 0, 0, 255));
    // Red weighs about 30 percent in the grey value: 255 * 0.3 is 76.5, stored as 76.
    EXPECT_EQ(grey.pixel(1, 0), qRgba(76, 76, 76, 255));
    EXPECT_EQ(qAlpha(grey.pixel(2, 0)), 0);
    EXPECT_EQ(qRed(grey.pixel(2, 0)), 255);
}

TEST(ButtonLook, SilhouetteLeavesOutTransparentAndLightPixels)
{
    // The two pale colours are opaque, so they must drop out by their lightness; the last pixel is
    // black, so it must drop out by its alpha alone.
    const QRgb pixels[] = {qRgba(0, 0, 0, 255), qRgba(200, 0, 0, 255), qRgba(250, 246, 230, 255),
                           qRgba(236, 233, 216, 255), qRgba(0, 0, 0, 0)};
    QImage icon(5, 1, QImage::Format_ARGB32);
    for (int x = 0; x < 5; ++x)
        icon.setPixel(x, 0, pixels[x]);
    const QImage shape = ctl::Silhouette(icon, RGB(172, 168, 153));
    // COLORREF keeps red in its lowest byte and QRgb keeps blue there, so the shape is right only
    // if the colour was converted. qRgb also sets full alpha, which makes the kept pixels opaque.
    const QRgb in = qRgb(172, 168, 153);
    EXPECT_EQ(shape.pixel(0, 0), in);
    EXPECT_EQ(shape.pixel(1, 0), in);
    EXPECT_EQ(shape.pixel(2, 0), 0u) << "a pale disc does not hide its symbol";
    EXPECT_EQ(shape.pixel(3, 0), 0u);
    EXPECT_EQ(shape.pixel(4, 0), 0u);
}

namespace
{

QRgb PixelOf(QWidget& widget, int x, int y)
{
    // grab() paints the widget afresh, so the pixel shows the present state without waiting for a
    // paint event.
    return widget.grab().toImage().pixel(x, y);
}

void Send(QWidget& widget, QEvent::Type type, QPoint at = {5, 5})
{
    // The last button argument is the set still held after the event: none after a release, the
    // left one after a press or double click.
    QMouseEvent event(type, at, widget.mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

} // namespace

TEST(CImageButton, SettersReportBadArguments)
{
    CImageButton button;
    EXPECT_EQ(button.SetColour(6, 0), ctl::kButtonBadColourIndex);
    EXPECT_EQ(button.ShiftColour(6, 1), ctl::kButtonBadColourIndex);
    // 255 either way is the widest shift accepted, as the call with -255 further down shows; 256
    // is the first one refused.
    EXPECT_EQ(button.ShiftColour(0, 256), ctl::kButtonBadShift);
    EXPECT_EQ(button.ShiftColour(0, -256), ctl::kButtonBadShift);
    EXPECT_EQ(button.SetPressShift(2), ctl::kButtonBadPressStyle);
    EXPECT_EQ(button.SetPressShift(1), ctl::kButtonOk);
    EXPECT_EQ(button.SetIcons(QImage()), ctl::kButtonBadIcon);
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    // An empty second image is accepted, while an empty first one was refused above.
    EXPECT_EQ(button.SetIcons(icon, {}, true), ctl::kButtonOk);

    EXPECT_EQ(button.SetColour(0, RGB(255, 255, 255)), ctl::kButtonOk);
    // The shift works on the stored colour, so GetColour returns the result: white less 255 is
    // black.
    EXPECT_EQ(button.ShiftColour(0, -255), ctl::kButtonOk);
    EXPECT_EQ(button.GetColour(0), RGB(0, 0, 0));
    // A text that is too long is cut to 259 characters, not refused.
    button.SetUrl(std::string(300, 'a').c_str());
    EXPECT_EQ(button.GetUrl().size(), 259u);
}

TEST(CImageButton, HoverSwitchesColoursAndADoubleClickIsTwoClicks)
{
    QWidget parent;
    CImageButton button(&parent);
    button.setGeometry(0, 0, 40, 20);
    // Index 0 is the background under the mouse and index 2 the one at rest, the first numbers of
    // the pairs {0, 1} and {2, 3} that ChooseButtonColours gives.
    button.SetColour(0, RGB(255, 0, 0), false);
    button.SetColour(2, RGB(0, 0, 255), false);
    parent.show();
    EXPECT_EQ(PixelOf(button, 5, 5), qRgb(0, 0, 255));

    // The event is sent straight to the button, so the result does not depend on where the real
    // mouse pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), button.mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(button.IsHovering());
    EXPECT_EQ(PixelOf(button, 5, 5), qRgb(255, 0, 0));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_EQ(PixelOf(button, 5, 5), qRgb(0, 0, 255));

    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });
    // Qt delivers the second press of a fast pair as a double click event. The button must treat
    // it as a press, or the release after it would bring no second click.
    Send(button, QEvent::MouseButtonPress);
    Send(button, QEvent::MouseButtonRelease);
    Send(button, QEvent::MouseButtonDblClick);
    Send(button, QEvent::MouseButtonRelease);
    EXPECT_EQ(clicks, 2);
}

TEST(CImageButton, TakesOverDefaultAndCheckBoxStyles)
{
    QWidget parent;
    CImageButton ok(&parent, BS_DEFPUSHBUTTON);
    CImageButton other(&parent);
    ok.SetFlatLook(false);
    ok.setGeometry(0, 0, 40, 20);
    other.setGeometry(50, 0, 40, 20);
    parent.show();
    EXPECT_EQ(ok.GetDlgCode() & DLGC_DEFPUSHBUTTON, DLGC_DEFPUSHBUTTON);
    EXPECT_EQ(other.GetDlgCode() & DLGC_UNDEFPUSHBUTTON, DLGC_UNDEFPUSHBUTTON);
    EXPECT_EQ(PixelOf(ok, 0, 10), qRgb(0, 0, 0)); // the default button's black frame

    // Disabling moves the focus on to the next tab item, whether or not the button had it.
    ok.setEnabled(false);
    // focusWidget() gives the child that last asked for the focus, even when the window is not
    // active, so this holds without real keyboard focus.
    EXPECT_EQ(parent.focusWidget(), &other);

    // Created after the parent was shown, this button stays hidden; click() needs it enabled, not
    // visible.
    CImageButton check(&parent, BS_AUTOCHECKBOX);
    ASSERT_TRUE(check.IsCheckMode());
    check.click();
    EXPECT_TRUE(check.GetCheck());
    check.click();
    EXPECT_FALSE(check.GetCheck());
    other.SetCheck(true); // ignored outside check mode
    EXPECT_FALSE(other.GetCheck());
}
