#include "net/OxtLog.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/Paths.h"

namespace
{

constexpr std::size_t kLineSize = 4096; // with its NUL, as the system's buffers
constexpr std::size_t kStampSize = 22;
constexpr std::size_t kMaxPrefix = 259;
constexpr const char* kDefaultPrefix = "OXTLog";
// A flood of one malformed input must not fill the disk: a line (for OxtLogWrite, its format) is
// written this many times a second and then only counted, and a day's file stops growing at the
// cap. The count is written with the next line of a later second or at close.
constexpr int kRepeatsPerSecond = 5;
constexpr std::size_t kTrackedLines = 64;
constexpr std::uintmax_t kDefaultDayCap = 16u << 20;

struct Repeat {
    std::string key;
    int written = 0;
    std::uint64_t held = 0;
    std::string last; // the last held message, shown with the count
};

struct LogState {
    std::mutex lock;
    bool open = false;
    std::string prefix = kDefaultPrefix;
    std::uint32_t flags = kOxtLogDefaultFlags;
    net::LogClock clock;
    std::uintmax_t dayCap = kDefaultDayCap;
    std::tm second{}; // the second the repeat counts are for
    std::vector<Repeat> repeats;
    std::string dayPath;
    std::uintmax_t daySize = 0;
    bool dayFull = false;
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

bool SameSecond(const std::tm& a, const std::tm& b)
{
    return a.tm_sec == b.tm_sec && a.tm_min == b.tm_min && a.tm_hour == b.tm_hour &&
           a.tm_mday == b.tm_mday && a.tm_mon == b.tm_mon && a.tm_year == b.tm_year;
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

std::string DayPath(const LogState& state, const std::tm& t)
{
    char date[64];
    std::snprintf(date, sizeof date, "%04d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    return plat::JoinPath(plat::ProgramDir(), state.prefix + date + ".log");
}

void AppendToFile(const std::string& path, const std::string& line)
{
    // Opened and closed for every line, so the day's file changes with the first line after
    // midnight and nothing is lost when the program dies.
    if (std::FILE* file = std::fopen(path.c_str(), "abe")) {
        std::fwrite(line.data(), 1, line.size(), file);
        std::fclose(file);
    }
}

// One stamped line into the day's file of `t`, within the day's cap.
void Emit(LogState& state, const std::tm& t, const char* text)
{
    const bool crlf = state.flags & OXTLOG_CRLF;
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d  %02d:%02d:%02d  ", t.tm_year + 1900,
                  t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    const std::size_t room = kLineSize - 1 - kStampSize - (crlf ? 2 : 0);
    std::string line = stamp;
    line.append(text, CutAtCharacter(text, std::strlen(text), room));
    if (crlf)
        line += "\r\n";

    const std::string path = DayPath(state, t);
    if (path != state.dayPath) {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(path, error);
        state.dayPath = path;
        state.daySize = error ? 0 : size;
        state.dayFull = false;
    }
    if (state.dayFull)
        return;
    if (state.daySize + line.size() > state.dayCap) {
        state.dayFull = true;
        line = stamp;
        line += "the day's log is full; later lines of the day are dropped";
        if (crlf)
            line += "\r\n";
    }
    AppendToFile(path, line);
    state.daySize += line.size();
}

// The counts of the second that has passed, stamped with that second.
void FlushHeld(LogState& state)
{
    for (const Repeat& r : state.repeats) {
        if (r.held == 0)
            continue;
        const std::string text = "... " + std::to_string(r.held) + " more like this: " + r.last;
        Emit(state, state.second, text.c_str());
    }
    state.repeats.clear();
}

// `key` tells lines alike: the format of OxtLogWrite, the text of OxtLogWriteLine.
void WriteLocked(LogState& state, const char* key, const char* text)
{
    if (!state.open || !text || !(state.flags & OXTLOG_TO_FILE))
        return;
    const std::tm t = Now(state.clock);
    if (!SameSecond(t, state.second)) {
        FlushHeld(state);
        state.second = t;
    }
    auto it = std::find_if(state.repeats.begin(), state.repeats.end(),
                           [&](const Repeat& r) { return r.key == key; });
    if (it == state.repeats.end()) {
        // Beyond the tracked lines every new one shares the last entry.
        if (state.repeats.size() < kTrackedLines)
            state.repeats.emplace_back().key = key;
        it = state.repeats.end() - 1;
    }
    if (it->written >= kRepeatsPerSecond) {
        ++it->held;
        it->last = text;
        return;
    }
    ++it->written;
    Emit(state, t, text);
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
    FlushHeld(state);
    state.open = false;
}

void OxtLogWrite(const char* format, ...)
{
    if (!format)
        return;
    char message[kLineSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);

    LogState& state = State();
    std::lock_guard guard(state.lock);
    WriteLocked(state, format, message);
}

void OxtLogWriteLine(const char* text)
{
    LogState& state = State();
    std::lock_guard guard(state.lock);
    WriteLocked(state, text, text);
}

namespace net
{

void SetLogClock(LogClock clock)
{
    LogState& state = State();
    std::lock_guard guard(state.lock);
    state.clock = std::move(clock);
}

void SetLogDayCap(std::uintmax_t bytes)
{
    LogState& state = State();
    std::lock_guard guard(state.lock);
    state.dayCap = bytes != 0 ? bytes : kDefaultDayCap;
    state.dayPath.clear();
}

} // namespace net
