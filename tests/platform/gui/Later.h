#pragma once

#include <functional>
#include <utility>

#include "platform/core/MessageQueue.h"
#include "platform/core/WindowHandle.h"

namespace plat_test
{

// Runs `step` from inside the next loop that pumps our queue (a modal box's, for one).
class Later : public plat::Receiver
{
public:
    explicit Later(std::function<void()> step)
        : m_step(std::move(step))
    {
        PostMessage(m_handle.Get(), WM_USER, 0, 0);
    }
    bool HandleMessage(plat::WindowHandle, UINT message, WPARAM, LPARAM, LRESULT&) override
    {
        if (message == WM_USER)
            m_step();
        return true;
    }

private:
    std::function<void()> m_step;
    plat::ReceiverHandle m_handle{this};
};

} // namespace plat_test
