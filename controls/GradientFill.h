#pragma once

#include <initializer_list>
#include <vector>

#include "platform/gui/GdiTypes.h"

namespace plat
{
class Dc;
}

// A painter (no window) that fills a rectangle with colour bands blended between colour stops.
// The bands are laid end to end from the start edge; the first stop lies at that edge.
class CGradientFill
{
public:
    enum Direction : int {
        kLeftToRight = 0,
        kRightToLeft = 1,
        kTopToBottom = 2,
        kBottomToTop = 3,
    };
    struct Band {
        COLORREF colour = 0;
        int length = 0;
        bool operator==(const Band&) const = default;
    };
    using BandList = std::vector<Band>;

    // Palette devices blend in at most this many steps over the whole extent.
    static constexpr unsigned kPaletteStepLimit = 236;
    static constexpr unsigned kNoStepLimit = 0xFFFFFFFFu;

    CGradientFill() = default;
    virtual ~CGradientFill() = default;

    // Fills the rectangle. A device of fewer than 8 bits per pixel (not palette-based) gets the
    // first stop's colour alone; a palette-based one at most kPaletteStepLimit steps.
    virtual void Paint(plat::Dc& dc, const RECT& rect, bool paletteDevice = false,
                       int bitsPerPixel = 32);
    virtual void BuildBands(BandList& bands, int extent, unsigned stepLimit);
    virtual void SplitStops(BandList& bands, int extent, unsigned stepLimit);
    virtual void BlendStops(BandList& bands, COLORREF first, COLORREF second, int length,
                            unsigned stepLimit);

    // The stops in order, with equal weights (none for one colour). An empty list clears them.
    void SetColours(std::initializer_list<COLORREF> colours);
    void SetDirection(int direction) { m_direction = direction; }
    int GetDirection() const { return m_direction; }
    const std::vector<COLORREF>& GetColours() const { return m_stops; }

    // The part of the rectangle that a band from `start` to `end` covers along the direction.
    RECT GetBandRect(const RECT& rect, int start, int end) const;

private:
    std::vector<COLORREF> m_stops;
    std::vector<double> m_weights; // per segment, in percent of the extent
    int m_direction = kLeftToRight;
};
