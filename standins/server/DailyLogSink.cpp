/*
 * Copies each line into a null-terminated string for the log writer, through one shared sink.
 */
#include "standins/server/DailyLogSink.h"

#include <string>

#include "net/OxtLog.h"

namespace srv
{

void DailyLogSink::Write(std::string_view line)
{
    OxtLogWriteLine(std::string(line).c_str());
}

rules::LogSink& TheDailyLogSink()
{
    static DailyLogSink sink;
    return sink;
}

} // namespace srv
