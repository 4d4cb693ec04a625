#pragma once

#include <array>

#include "platform/gui/GdiTypes.h"

namespace fw
{

// The wait bar's six colour bands without the window: a gradient that peaks at the foreground in
// band 3 and fades toward the background on both sides, rotated one place per animation step.
class WaitBarBands
{
public:
    static constexpr int kBands = 6;
    static constexpr int kPeak = 3;
    static constexpr COLORREF kDefaultBackground = 0xFFFFFF;

    WaitBarBands();

    // Rebuilds the bands from the two colours; the step of each channel is the integer
    // (foreground - background) / kPeak, truncated toward zero.
    void SetColors(COLORREF foreground, COLORREF background);
    // Band i takes band i - 1's colour (forward) or band i + 1's.
    void Rotate(bool forward);

    COLORREF Band(int i) const { return m_bands[static_cast<std::size_t>(i)]; }
    COLORREF Foreground() const { return m_foreground; }
    COLORREF Background() const { return m_background; }

    // Band i of a client rectangle: equal slices of right / 6, the last one to the edge.
    static RECT BandRect(const RECT& client, int i, bool horizontal);

private:
    COLORREF Fade(COLORREF colour) const;

    std::array<COLORREF, kBands> m_bands{};
    COLORREF m_foreground = 0;
    COLORREF m_background = kDefaultBackground;
    std::array<int, 3> m_step{}; // red, green, blue
};

} // namespace fw
