#pragma once

#include <cstddef>

#include "platform/core/MessageQueue.h"
#include "platform/core/WinTypes.h"
#include "platform/core/WindowHandle.h"

// Message-map dispatch: a class lists (id -> member handler) in a static table and forwards
// Receiver::HandleMessage to DispatchMessageMap, then to its base class when nothing matched:
//
//   static constexpr plat::MessageEntry<CGameCommThread> kMap[] = {
//       {WM_COMM_QUIT, &CGameCommThread::OnQuit},
//       {WM_OXT_NOTIFY, &CGameCommThread::OnNetNotify, plat::kNoNesting},
//   };
namespace plat
{

enum MessageEntryFlags : unsigned {
    kNoFlags = 0,
    // The next message with this id for this receiver waits until the handler returns, even
    // when the handler runs a nested loop (a modal box).
    kNoNesting = 1,
};

template <class T> struct MessageEntry {
    UINT message;
    LRESULT (T::*handler)(WPARAM wParam, LPARAM lParam);
    unsigned flags = kNoFlags;
};

template <class T, std::size_t N>
bool DispatchMessageMap(T& self, const MessageEntry<T> (&map)[N], WindowHandle target, UINT message,
                        WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    for (const MessageEntry<T>& entry : map) {
        if (entry.message != message)
            continue;
        if (entry.flags & kNoNesting) {
            DeferScope defer(target, message);
            result = (self.*entry.handler)(wParam, lParam);
        } else {
            result = (self.*entry.handler)(wParam, lParam);
        }
        return true;
    }
    return false;
}

} // namespace plat
