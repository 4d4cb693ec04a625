/*
 * Appends time-stamped lines to a daily file through one shared state that a single lock guards.
 * Both write calls end in WriteLocked, which drops the line unless OxtLogInit has opened the log,
 * then stamps it, cuts it to size and appends it to that day's file. The clock may be set before
 * or after opening.
 */
#include "net/OxtLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/core/Paths.h"

namespace
{

constexpr std::size_t kLineSize = 4096; // with its NUL, as the system's buffers
// "yyyy/mm/dd  hh:mm:ss  " is 10 + 2 + 8 + 2 characters.
constexpr std::size_t kStampSize = 22;
constexpr std::size_t kMaxPrefix = 259;
constexpr const char* kDefaultPrefix = "OXTLog";

struct LogState {
    std::mutex lock;
    bool open = false;
    std::string prefix = kDefaultPrefix;
    std::uint32_t flags = kOxtLogDefaultFlags;
    net::LogClock clock;
};

LogState& State()
{
    static LogState state;
    return state;
}

std::tm Now(const net::LogClock& clock)
{
    // Runs under the log's lock, which is not recursive, so a clock must not write to the log
    // itself.
    if (clock)
        return clock();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return local;
}

// Back off to the start of a UTF-8 sequence so a cut message stays valid text.
std::size_t CutAtCharacter(const char* text, std::size_t length, std::size_t maximum)
{
    if (length <= maximum)
        return length;
    // text[maximum] is the first byte to be dropped; while it is a continuation byte, the cut
    // would split a character. A three-byte character starting at 4070 with room for 4071 goes
    // whole, giving 4070.
    while (maximum > 0 && (static_cast<unsigned char>(text[maximum]) & 0xC0) == 0x80)
        --maximum;
    return maximum;
}

void WriteLocked(LogState& state, const char* text)
{
    if (!state.open || !text)
        return;
    // One reading gives both stamp and file name, so a line at midnight cannot land in the other
    // day's file.
    const std::tm t = Now(state.clock);
    const bool crlf = state.flags & OXTLOG_CRLF;
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d  %02d:%02d:%02d  ", t.tm_year + 1900,
                  t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);

    const std::size_t room = kLineSize - 1 - kStampSize - (crlf ? 2 : 0);
    std::string line = stamp;
    line.append(text, CutAtCharacter(text, std::strlen(text), room));
    if (crlf)
        line += "\r\n";
    if (!(state.flags & OXTLOG_TO_FILE))
        return;

    char date[64];
    std::snprintf(date, sizeof date, "%04d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    const std::string path = plat::JoinPath(plat::ProgramDir(), state.prefix + date + ".log");
    // Opened and closed for every line, so the day's file changes with the first line after
    // midnight and nothing is lost when the program dies.
    if (std::FILE* file = std::fopen(path.c_str(), "abe")) {
        std::fwrite(line.data(), 1, line.size(), file);
        std::fclose(file);
    }
}

} // namespace

void OxtLogInit(const char* prefix, std::uint32_t flags)
{
    LogState& state = State();
    std::lock_guard guard(state.lock);
    state.prefix = prefix ? std::string(prefix).substr(0, kMaxPrefix) : kDefaultPrefix;
    // Given flags replace the default as a whole: OXTLOG_CRLF alone leaves out OXTLOG_TO_FILE, and
    // nothing reaches the disk.
    state.flags = flags != 0 ? flags : kOxtLogDefaultFlags;
    state.open = true;
}

void OxtLogClose()
{
    LogState& state = State();
    std::lock_guard guard(state.lock);
    state.open = false;
}

void OxtLogWrite(const char* format, ...)
{
    if (!format)
        return;
    // Formatted before the lock is taken, so other threads wait only for the write.
    char message[kLineSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);

    LogState& state = State();
    std::lock_guard guard(state.lock);
    WriteLocked(state, message);
}

void OxtLogWriteLine(const char* text)
{
    LogState& state = State();
    std::lock_guard guard(state.lock);
    WriteLocked(state, text);
}

namespace net
{

void SetLogClock(LogClock clock)
{
    LogState& state = State();
    std::lock_guard guard(state.lock);
    state.clock = std::move(clock);
}

} // namespace net
