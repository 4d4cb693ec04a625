#pragma once

#include <cstdint>

// The scalar types of the system's platform calls. Pointers travel in WPARAM and LPARAM, so both
// are pointer-wide; window handles and thread ids stay 32 bits, as the hall contract carries them.
using BOOL = int;
using UINT = std::uint32_t;
using DWORD = std::uint32_t;
using UINT_PTR = std::uintptr_t;
using INT_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

// Some C headers define these as macros; either form has the same values.
#ifndef FALSE
inline constexpr BOOL FALSE = 0;
#endif
#ifndef TRUE
inline constexpr BOOL TRUE = 1;
#endif

// No time-out.
inline constexpr DWORD INFINITE = 0xFFFFFFFFu;
