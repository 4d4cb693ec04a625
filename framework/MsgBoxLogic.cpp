#include "framework/MsgBoxLogic.h"

#include <algorithm>

namespace fw
{

MsgBoxIcon StyleIcon(int style)
{
    switch (style) {
    case 0:
    case 65:
        return MsgBoxIcon::Information;
    case 16:
        return MsgBoxIcon::Stop;
    case 33:
        return MsgBoxIcon::Question;
    case 48:
        return MsgBoxIcon::Exclamation;
    default:
        return MsgBoxIcon::None;
    }
}

bool StyleAllowsCancel(int style)
{
    return style != 0 && style != 16 && style != 48;
}

std::optional<MsgBoxAnswer> MsgBoxCountdown::Tick(bool cancelEnabled)
{
    // Tests the value before the decrement: from 3 the calls see 3, 2 and 1, and the third
    // answers. Later calls see 0 and below, so the answer comes once unless the seconds are set
    // again.
    const int was = m_seconds--;
    if (was != 1)
        return std::nullopt;
    return cancelEnabled ? MsgBoxAnswer::Cancel : MsgBoxAnswer::Ok;
}

MsgBoxLayout BaseMsgBoxLayout()
{
    auto dlu = [](int x, int y, int w, int h) {
        return MakeRect(DluToPixelsX(x), DluToPixelsY(y), DluToPixelsX(w), DluToPixelsY(h));
    };
    MsgBoxLayout layout;
    layout.client = SIZE{DluToPixelsX(179), DluToPixelsY(63)};
    layout.text = dlu(39, 11, 130, 31);
    layout.icon = dlu(7, 8, 20, 20);
    layout.countdown = dlu(150, 50, 17, 8);
    layout.ok = dlu(39, 46, 50, 18);
    layout.cancel = dlu(95, 46, 50, 18);
    return layout;
}

int MeasureExtraHeight(int textHeight, int extraHeight, int extraWidth)
{
    if (extraHeight != 0 || extraWidth != 0)
        return extraHeight;
    // The text control is (31 * 13 + 4) / 8 = 50 pixels high, so a text of 80 needs 30 more.
    const int room = BaseMsgBoxLayout().text.Height();
    return textHeight > room ? textHeight - room : 0;
}

int MeasureExtraWidth(int textWidth, int extraHeight, int extraWidth, int most)
{
    if (extraHeight != 0 || extraWidth != 0)
        return extraWidth;
    const int room = BaseMsgBoxLayout().text.Width();
    return textWidth > room ? std::min(textWidth - room, std::max(most, 0)) : 0;
}

namespace
{

void Move(RECT& r, int dx, int dy)
{
    r = MakeRect(r.left + dx, r.top + dy, r.Width(), r.Height());
}

} // namespace

MsgBoxLayout GrowMsgBoxLayout(MsgBoxLayout layout, int extraHeight, int extraWidth, bool hideCancel)
{
    if (extraHeight != 0) {
        layout.client.cy += extraHeight;
        layout.text.bottom += extraHeight;
        for (RECT* r : {&layout.ok, &layout.cancel, &layout.countdown})
            Move(*r, 0, extraHeight);
    }
    if (extraWidth != 0) {
        layout.client.cx += extraWidth;
        layout.text.right += extraWidth;
        for (RECT* r : {&layout.ok, &layout.cancel, &layout.countdown})
            Move(*r, extraWidth, 0);
    }
    // Centring uses the width after growth, so it comes last. Without growth OK moves from 59 to
    // (269 - 75) / 2 = 97.
    if (hideCancel)
        Move(layout.ok, (layout.client.cx - layout.ok.Width()) / 2 - layout.ok.left, 0);
    return layout;
}

} // namespace fw
