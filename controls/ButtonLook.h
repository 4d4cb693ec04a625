#pragma once

#include <QImage>

#include "platform/gui/GdiTypes.h"

// The image button's decisions apart from its window: colour shifts, which colour a state
// draws with, and the grey copy of an icon for the disabled look.
namespace ctl
{

// The system's result codes of the button's setters.
enum ButtonResult : int {
    kButtonOk = 0,
    kButtonBadIcon = 1,
    kButtonBadColourIndex = 3,
    kButtonBadShift = 5,
    kButtonBadPressStyle = 6,
};

inline constexpr int kButtonColourCount = 6;

// Adds one shift to red, green and blue, limited so that no channel leaves 0..255; the same
// amount for all three channels, so the hue stays.
COLORREF ShiftColour(COLORREF colour, int shift);

struct ButtonState {
    bool hover = false;
    bool pressed = false;
    bool focused = false;
};

struct ButtonColourChoice {
    int background; // index of the six colours
    int text;
    bool operator==(const ButtonColourChoice&) const = default;
};

// Background 0 while hovered or pressed, else 4 while focused, else 2; text 1 while hovered or
// pressed, else 3 (colour 5 is kept but never drawn).
ButtonColourChoice ChooseButtonColours(const ButtonState& state);

// Every pixel that is not black becomes grey trunc(0.299 R + 0.587 G + 0.114 B); black stays
// black and the alpha (the icon's mask) stays as it was.
QImage GreyCopy(const QImage& image);

// The shape of an image in one colour: its opaque pixels but the light ones (white, the button
// face), so an icon on a pale disc keeps its outline and symbol. Two of them, 1 px apart, make the
// embossed look of disabled icons.
inline constexpr int kSilhouetteLight = 192; // grey level from which a pixel counts as light
QImage Silhouette(const QImage& image, COLORREF colour);

} // namespace ctl
