#pragma once

#include <optional>

#include "platform/gui/GdiTypes.h"

// The framework message boxes without their window: what a style shows and allows, the
// count-down, and where the controls stand once the box has grown for its text.
namespace fw
{

enum class MsgBoxIcon { None, Information, Stop, Question, Exclamation };

// Styles 0, 16 and 48 disable Cancel and the close command; 33, 65 and unknown ones allow them.
MsgBoxIcon StyleIcon(int style);
bool StyleAllowsCancel(int style);

enum class MsgBoxAnswer { Ok, Cancel };

// One-second steps from the box's seconds. The last step answers by itself: Cancel when Cancel is
// enabled (hidden or not), else OK. 0 is never shown; a modal box given 0 or fewer seconds counts
// below zero and never answers.
class MsgBoxCountdown
{
public:
    explicit MsgBoxCountdown(int seconds = 10)
        : m_seconds(seconds)
    {
    }

    int Seconds() const { return m_seconds; }
    void SetSeconds(int seconds) { m_seconds = seconds; }
    // One second passed: the answer when the count-down ends now, else nullopt (show Seconds()).
    std::optional<MsgBoxAnswer> Tick(bool cancelEnabled);

private:
    int m_seconds;
};

// The box's rectangles in client pixels: the template's 179 x 63 dialog units, then the growth.
struct MsgBoxLayout {
    SIZE client;
    RECT text;
    RECT icon;
    RECT countdown;
    RECT ok;
    RECT cancel;
};

// Dialog units of the box's font in pixels (a 9-point font: 6 x 13 base units).
constexpr int DluToPixelsX(int dlu)
{
    return (dlu * 6 + 2) / 4;
}
constexpr int DluToPixelsY(int dlu)
{
    return (dlu * 13 + 4) / 8;
}

// The template's layout.
MsgBoxLayout BaseMsgBoxLayout();
// How much taller the text needs to be than the text control (0 when it fits): only when both
// extra sizes are 0, measured without word wrap.
int MeasureExtraHeight(int textHeight, int extraHeight, int extraWidth);
// How much wider the text's widest line is than the text control (0 when it fits), only when both
// extra sizes are 0, and never more than `most` (what keeps the box on the screen); a text wider
// than that is wrapped at the grown width.
int MeasureExtraWidth(int textWidth, int extraHeight, int extraWidth, int most);
// Taller by extraHeight (text grows, buttons and count-down move down), wider by extraWidth (text
// grows, count-down and buttons move right); with hideCancel, OK is centred in the box's width.
MsgBoxLayout GrowMsgBoxLayout(MsgBoxLayout layout, int extraHeight, int extraWidth,
                              bool hideCancel);

} // namespace fw
