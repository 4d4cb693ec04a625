#include "platform/gui/ModalLoop.h"

#include <algorithm>
#include <vector>

#include <QEventLoop>

#include "platform/core/MessageQueue.h"

namespace plat
{
namespace
{

// The loops that run and have not been ended, innermost last. UI thread only.
std::vector<ModalLoop*>& Running()
{
    static std::vector<ModalLoop*> loops;
    return loops;
}

} // namespace

struct ModalLoop::Impl {
    Kind kind;
    QEventLoop* loop = nullptr; // while Run is inside Qt's loop
    bool ended = false;
    bool ran = false;
    int code = 0;
};

ModalLoop::ModalLoop(Kind kind)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->kind = kind;
}

ModalLoop::~ModalLoop()
{
    std::erase(Running(), this);
}

int ModalLoop::Run()
{
    if (m_impl->ran || m_impl->ended)
        return m_impl->code;
    m_impl->ran = true;
    QEventLoop loop;
    m_impl->loop = &loop;
    Running().push_back(this);
    loop.exec();
    std::erase(Running(), this);
    m_impl->loop = nullptr;
    return m_impl->code;
}

void ModalLoop::End(int code)
{
    if (m_impl->ended)
        return;
    m_impl->ended = true;
    m_impl->code = code;
    // Off the list at once: a quit read before Qt's loop returns goes to the next loop out.
    std::erase(Running(), this);
    if (m_impl->loop)
        m_impl->loop->exit(0);
}

bool ModalLoop::IsRunning() const
{
    return m_impl->loop && !m_impl->ended;
}

bool ModalLoop::TakeQuit(int exitCode)
{
    if (Running().empty())
        return false;
    ModalLoop* innermost = Running().back();
    if (innermost->m_impl->kind == Kind::Outermost) {
        innermost->End(exitCode);
    } else {
        innermost->End(kEndedByQuit);
        PostQuitMessage(exitCode);
    }
    return true;
}

} // namespace plat
