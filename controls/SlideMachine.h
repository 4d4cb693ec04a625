#pragma once

// The slide of a popup as a state machine, apart from its window and timers: a popup rises out of
// a line 5 px per tick, holds, and falls 5 px per tick until it is gone.
namespace ctl
{

inline constexpr int kSlideStep = 5;
inline constexpr int kSlideTimerId = 10;
inline constexpr int kSlideIntervalMs = 20;
inline constexpr int kHoldTimerId = 100;

// The once-per-process hooks: each flag is cleared the first time any popup reaches its point.
struct SlideHookFlags {
    bool riseHalf = true;
    bool fallTwoThirds = true;
    bool fallHalf = true;
};

// What one tick asks of the window.
struct SlideStep {
    bool move = false;     // move to (left, top, width, bottom - top) and show, not activating
    bool riseDone = false; // the slide timer stops, the hold timer starts
    bool destroy = false;  // the slide timer stops, the window goes
    bool riseHalf = false; // hooks to call, in this order
    bool fallTwoThirds = false;
    bool fallHalf = false;
};

class SlideMachine
{
public:
    // Starts rising out of `line`: top and bottom both there, height zero.
    void Start(int line, int height);
    SlideStep Tick(SlideHookFlags& hooks);
    // Turns round (or ends the hold) and falls from where it stands.
    void Close();

    int Top() const { return m_top; }
    int Bottom() const { return m_bottom; }
    int Visible() const { return m_bottom - m_top; }
    bool Rising() const { return m_rising; }
    bool Holding() const { return m_holding; }

private:
    int m_top = 0;
    int m_bottom = 0;
    int m_height = 0;
    bool m_rising = true;
    bool m_holding = false;
};

} // namespace ctl
