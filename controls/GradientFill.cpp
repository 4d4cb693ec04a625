/*
 * Paints a gradient as a row of solid rectangles. Paint has the extent along the direction divided
 * into bands, one segment per pair of neighbouring stops, and places them by their running
 * distance from the start edge. The band lengths add up to the extent because each division pins
 * its last end to the full length.
 */
#include "controls/GradientFill.h"

#include <cstdlib>

#include "platform/gui/Dc.h"

void CGradientFill::SetColours(std::initializer_list<COLORREF> colours)
{
    m_stops.assign(colours.begin(), colours.end());
    m_weights.clear();
    // One colour has no segment, and the test keeps the divisor above zero; three colours give two
    // weights of 50.
    if (m_stops.size() > 1)
        m_weights.assign(m_stops.size() - 1, 100.0 / static_cast<double>(m_stops.size() - 1));
}

RECT CGradientFill::GetBandRect(const RECT& rect, int start, int end) const
{
    RECT band = rect;
    switch (m_direction) {
    case kLeftToRight:
        band.left = rect.left + start;
        band.right = rect.left + end;
        break;
    // Distances run from the right edge here: in a rectangle from 0 to 100, the band 0 to 10
    // covers 90 to 100.
    case kRightToLeft:
        band.left = rect.right - end;
        band.right = rect.right - start;
        break;
    case kTopToBottom:
        band.top = rect.top + start;
        band.bottom = rect.top + end;
        break;
    case kBottomToTop:
        band.top = rect.bottom - end;
        band.bottom = rect.bottom - start;
        break;
    default:
        break;
    }
    return band;
}

void CGradientFill::Paint(plat::Dc& dc, const RECT& rect, bool paletteDevice, int bitsPerPixel)
{
    const auto fill = [&](const RECT& r, COLORREF colour) { dc.FillSolidRect(r, colour); };
    if (m_stops.empty())
        return;
    if (!paletteDevice && bitsPerPixel < 8) {
        fill(rect, m_stops.front());
        return;
    }
    const bool vertical = m_direction == kTopToBottom || m_direction == kBottomToTop;
    BandList bands;
    BuildBands(bands, vertical ? rect.Height() : rect.Width(),
               paletteDevice ? kPaletteStepLimit : kNoStepLimit);
    int at = 0;
    for (const Band& band : bands) {
        fill(GetBandRect(rect, at, at + band.length), band.colour);
        at += band.length;
    }
}

void CGradientFill::BuildBands(BandList& bands, int extent, unsigned stepLimit)
{
    SplitStops(bands, extent, stepLimit);
}

void CGradientFill::SplitStops(BandList& bands, int extent, unsigned stepLimit)
{
    if (m_stops.empty())
        return;
    if (m_stops.size() == 1) {
        bands.push_back({m_stops.front(), extent});
        return;
    }
    const std::size_t segments = m_stops.size() - 1;
    // The segments share the step limit: 236 over two segments leaves 118 for each.
    const unsigned limit = stepLimit / static_cast<unsigned>(segments);
    double weight = 0;
    int begin = 0;
    for (std::size_t i = 0; i < segments; ++i) {
        weight += m_weights[i];
        // Ends come from the summed weight, so rounding does not pile up: four stops over 100
        // pixels end at 33, 66 and 100.
        const int end = i + 1 == segments ? extent : static_cast<int>(weight * extent / 100.0);
        BlendStops(bands, m_stops[i], m_stops[i + 1], end - begin, limit);
        begin = end;
    }
}

void CGradientFill::BlendStops(BandList& bands, COLORREF first, COLORREF second, int length,
                               unsigned stepLimit)
{
    const int dr = GetRValue(second) - GetRValue(first);
    const int dg = GetGValue(second) - GetGValue(first);
    const int db = GetBValue(second) - GetBValue(first);
    unsigned steps = static_cast<unsigned>(std::max({std::abs(dr), std::abs(dg), std::abs(db)}));
    steps = std::min(steps, stepLimit);
    if (length >= 0)
        steps = std::min(steps, static_cast<unsigned>(length));
    // Equal colours or a zero length would give no steps; one band keeps the divisor m above zero.
    steps = std::max(steps, 1u);
    const int m = static_cast<int>(steps);
    for (int k = 0; k < m; ++k) {
        // Length 10 in 4 steps starts at 0, 2, 5 and 7, giving bands of 2, 3, 2 and 3 pixels.
        const int start = static_cast<int>(static_cast<float>(k) * length / m);
        const int end =
            k + 1 == m ? length : static_cast<int>(static_cast<float>(k + 1) * length / m);
        // k stays below m, so the blend stops short of the second colour; the next segment, if
        // there is one, starts with it.
        bands.push_back({RGB(GetRValue(first) + k * dr / m, GetGValue(first) + k * dg / m,
                             GetBValue(first) + k * db / m),
                         end - start});
    }
}
