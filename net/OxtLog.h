#pragma once

#include <cstdint>
#include <ctime>
#include <functional>

// The process-wide daily log: one file per day in the program's folder, named by a prefix and the
// date (prefix "Game" on 5 March 2024 gives Game20240305.log). Each line is
// "yyyy/mm/dd  hh:mm:ss  " and the message. Safe to call from any thread; lines never interleave.
// Lines written before OxtLogInit or after OxtLogClose are dropped. A line that repeats (for
// OxtLogWrite: one of the same format) is written five times a second, then counted in one line
// "... N more like this: <the last one>"; a day's file stops at a cap (16 MiB) with a last line
// that says so.

constexpr std::uint32_t OXTLOG_CRLF = 0x8;        // the line ends with "\r\n"
constexpr std::uint32_t OXTLOG_TO_FILE = 0x80000; // without it lines are formatted and dropped
constexpr std::uint32_t kOxtLogDefaultFlags = 0x80008;

// A null prefix keeps "OXTLog" and flags 0 keep kOxtLogDefaultFlags; the prefix is cut to 259
// characters.
void OxtLogInit(const char* prefix, std::uint32_t flags);
void OxtLogClose();
// printf-style; a message too long for the 4096-byte line is cut to fit.
void OxtLogWrite(const char* format, ...) __attribute__((format(printf, 1, 2)));
void OxtLogWriteLine(const char* text);

namespace net
{

// The local time the logger stamps lines with; tests set a clock of their own, an empty function
// restores the system's.
using LogClock = std::function<std::tm()>;
void SetLogClock(LogClock clock);
// The byte cap of a day's file; 0 restores the default.
void SetLogDayCap(std::uintmax_t bytes);

} // namespace net
