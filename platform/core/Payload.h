#pragma once

#include <cstddef>
#include <string_view>
#include <utility>

#include "platform/core/WinTypes.h"

// Heap blocks handed over in a message's parameters. The sender allocates with NewPayload (or
// NewTextPayload); from a successful post on the block is the receiver's, which frees it with the
// matching Free call. A message that cannot reach a handler (the post fails, the window goes, the
// thread ends, no handler takes it) is freed by the layer through the PayloadFreer given with it.
namespace plat
{

// Frees whatever a message's two parameters own.
using PayloadFreer = void (*)(WPARAM, LPARAM);

template <class T, class... Args> T* NewPayload(Args&&... args)
{
    return new T(std::forward<Args>(args)...);
}

template <class T> void FreePayload(T* block)
{
    delete block;
}

// A NUL-terminated heap copy of text, zero-filled up to at least minSize bytes (fixed fields such
// as a 260-byte path).
char* NewTextPayload(std::string_view text, std::size_t minSize = 0);
void FreeTextPayload(char* text);

template <class T> WPARAM ToWParam(T* block)
{
    return reinterpret_cast<WPARAM>(block);
}
template <class T> LPARAM ToLParam(T* block)
{
    return reinterpret_cast<LPARAM>(block);
}
template <class T> T* FromParam(WPARAM value)
{
    return reinterpret_cast<T*>(value);
}
template <class T> T* FromParam(LPARAM value)
{
    return reinterpret_cast<T*>(value);
}

// Freers for the common shapes: a block in wParam, in lParam, or a text in wParam.
template <class T> void FreeWParamBlock(WPARAM w, LPARAM)
{
    FreePayload(FromParam<T>(w));
}
template <class T> void FreeLParamBlock(WPARAM, LPARAM l)
{
    FreePayload(FromParam<T>(l));
}
void FreeWParamText(WPARAM w, LPARAM l);

} // namespace plat
