#pragma once

#include "platform/gui/GdiTypes.h"

namespace plat
{
class Wnd;
} // namespace plat

// The table seen from the own chair: chairs (0-3, as the server numbers them) against view
// positions (0 left, 1 top, 2 right, 3 own, at the bottom), and the geometry the table's drawing
// classes share. No state: the own chair comes from the application each time.
class CTableBase
{
public:
    static constexpr int kPlateLength = 230;
    static constexpr int kPlateThickness = 24;

    CTableBase() = default;
    virtual ~CTableBase() = default;

    static int GetPlateLength() { return kPlateLength; }
    static int GetPlateThickness() { return kPlateThickness; }
    // The table view's client size as last recorded on resize; 0 without a table view.
    static int GetViewWidth();
    static int GetViewHeight();
    // The size the table's picture is drawn at: its back buffer's. During a hold the window may
    // already have its new size while the picture keeps the old one until the resize is taken;
    // a partial repaint laid out for the new size would leave ghosts in the old picture.
    static SIZE PictureSize(const plat::Wnd& wnd);

    // -1 for a chair not on this table (or a position outside 0-3).
    static int ChairToViewPos(int chair);
    static int ViewPosToChair(int viewPos);
    // The same with the own chair given; -1 while it is unknown keeps the system's arithmetic.
    static int ChairToViewPos(int chair, int own);
    static int ViewPosToChair(int viewPos, int own);
    // The chair numbered one below: the one that plays after n.
    static int PrevChair(int n) { return (n + 3) % 4; }
    // The two positions whose hands lie across the seat's; unchanged for a position outside 0-3.
    static void GetSeatOrientation(int viewPos, int& a, int& b);
};
