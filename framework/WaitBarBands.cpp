/*
 * Computes the colours and rectangles of the wait bar. SetColors builds the gradient outward from
 * the peak band through Fade, Rotate then shifts the finished colours in a circle, and BandRect
 * places them. Calling SetColors again discards any rotation.
 */
#include "framework/WaitBarBands.h"

namespace fw
{
namespace
{

std::array<int, 3> Channels(COLORREF c)
{
    return {GetRValue(c), GetGValue(c), GetBValue(c)};
}

} // namespace

WaitBarBands::WaitBarBands()
{
    m_bands.fill(m_background);
}

void WaitBarBands::SetColors(COLORREF foreground, COLORREF background)
{
    // The background and the steps must be set before the first Fade, which reads both.
    m_foreground = foreground;
    m_background = background;
    const auto fg = Channels(foreground);
    const auto bg = Channels(background);
    // Foreground 100 over background 0 gives step 33, so bands 3 down to 0 hold 100, 67, 34 and 1.
    for (std::size_t c = 0; c < 3; ++c)
        m_step[c] = (fg[c] - bg[c]) / kPeak;
    m_bands[kPeak] = foreground;
    for (int i = kPeak - 1; i >= 0; --i)
        m_bands[static_cast<std::size_t>(i)] = Fade(m_bands[static_cast<std::size_t>(i + 1)]);
    for (int i = kPeak + 1; i < kBands; ++i)
        m_bands[static_cast<std::size_t>(i)] = Fade(m_bands[static_cast<std::size_t>(i - 1)]);
}

COLORREF WaitBarBands::Fade(COLORREF colour) const
{
    const auto value = Channels(colour);
    const auto bg = Channels(m_background);
    std::array<int, 3> out{};
    for (std::size_t c = 0; c < 3; ++c) {
        const int v = value[c] - m_step[c];
        // Never past the background: a falling channel stops at it from above, a rising one
        // from below.
        out[c] = m_step[c] >= 0 ? (v < bg[c] ? bg[c] : v) : (v > bg[c] ? bg[c] : v);
    }
    return RGB(out[0], out[1], out[2]);
}

void WaitBarBands::Rotate(bool forward)
{
    if (forward) {
        const COLORREF last = m_bands[kBands - 1];
        // Runs from the top down, so each colour is copied before its place is overwritten.
        for (int i = kBands - 1; i > 0; --i)
            m_bands[static_cast<std::size_t>(i)] = m_bands[static_cast<std::size_t>(i - 1)];
        m_bands[0] = last;
    } else {
        const COLORREF first = m_bands[0];
        for (int i = 0; i < kBands - 1; ++i)
            m_bands[static_cast<std::size_t>(i)] = m_bands[static_cast<std::size_t>(i + 1)];
        m_bands[kBands - 1] = first;
    }
}

RECT WaitBarBands::BandRect(const RECT& client, int i, bool horizontal)
{
    const int extent = horizontal ? client.right : client.bottom;
    const int slice = extent / kBands;
    const int start = (horizontal ? client.left : client.top) + i * slice;
    // The last band takes the remainder: a width of 100 gives slices of 16 and a last band from 80
    // to 100.
    const int end = i == kBands - 1 ? extent : start + slice;
    if (horizontal)
        return RECT{start, client.top, end, client.bottom};
    return RECT{client.left, start, client.right, end};
}

} // namespace fw
