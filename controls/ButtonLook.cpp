/*
 * Works out the image button's colours and icon variants from the values passed in, keeping no
 * state and leaving the source images unchanged.
 */
#include "controls/ButtonLook.h"

namespace ctl
{

COLORREF ShiftColour(COLORREF colour, int shift)
{
    const int channels[3] = {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
    // The channel with the least room limits all three: shifting (240, 100, 0) by 30 leaves red
    // only 15, so the result is (255, 115, 15).
    int allowed = shift;
    for (int c : channels) {
        if (shift > 0 && c + shift > 255)
            allowed = std::min(allowed, 255 - c);
        else if (shift < 0 && c + shift < 0)
            allowed = std::max(allowed, -c);
    }
    return RGB(channels[0] + allowed, channels[1] + allowed, channels[2] + allowed);
}

ButtonColourChoice ChooseButtonColours(const ButtonState& state)
{
    if (state.hover || state.pressed)
        return {0, 1};
    return {state.focused ? 4 : 2, 3};
}

QImage GreyCopy(const QImage& image)
{
    // Fixes the layout at 32 bits per pixel, which the row cast below needs. scanLine() detaches
    // the copy, so the caller's image is not written to.
    QImage grey = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const QRgb p = row[x];
            if ((p & 0x00FFFFFFu) == 0)
                continue;
            const int g = static_cast<int>(0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p));
            row[x] = qRgba(g, g, g, qAlpha(p));
        }
    }
    return grey;
}

QImage Silhouette(const QImage& image, COLORREF colour)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    // qRgb sets full alpha, so each pixel ends up either opaque in this colour or 0, fully
    // transparent; half-transparent edges are decided at alpha 128.
    const QRgb rgb = qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour));
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            row[x] = qAlpha(row[x]) > 127 && qGray(row[x]) < kSilhouetteLight ? rgb : 0;
    }
    return out;
}

} // namespace ctl
