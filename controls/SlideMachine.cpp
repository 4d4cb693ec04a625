/*
 * Computes a slide tick by tick: the top edge rises from a base line to full height, holds there,
 * and after Close falls back until a step reports destroy.
 */
#include "controls/SlideMachine.h"

namespace ctl
{

void SlideMachine::Start(int line, int height)
{
    m_top = m_bottom = line;
    m_height = height;
    m_rising = true;
    m_holding = false;
}

SlideStep SlideMachine::Tick(SlideHookFlags& hooks)
{
    SlideStep step;
    if (m_holding)
        return step;
    if (m_rising) {
        m_top -= kSlideStep;
        if (m_top <= m_bottom - m_height) {
            m_top = m_bottom - m_height;
            m_holding = true;
            step.move = true;
            step.riseDone = true;
            return step;
        }
        // Clearing the caller's flag makes the hook fire once.
        if (hooks.riseHalf && Visible() >= m_height / 2) {
            hooks.riseHalf = false;
            step.riseHalf = true;
        }
    } else {
        m_top += kSlideStep;
        if (m_top >= m_bottom) {
            step.destroy = true;
            return step;
        }
        // For a height of 100 the limits are 66 and 50; one tick may pass both.
        if (hooks.fallTwoThirds && Visible() <= 2 * m_height / 3) {
            hooks.fallTwoThirds = false;
            step.fallTwoThirds = true;
        }
        if (hooks.fallHalf && Visible() <= m_height / 2) {
            hooks.fallHalf = false;
            step.fallHalf = true;
        }
    }
    step.move = true;
    return step;
}

// Also works in mid-rise, as the fall starts from the current m_top.
void SlideMachine::Close()
{
    m_rising = false;
    m_holding = false;
}

} // namespace ctl
