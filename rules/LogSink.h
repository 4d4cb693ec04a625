#pragma once

#include <string_view>

namespace rules
{

// Where the engine writes its log lines (UTF-8). The host connects its daily logger; without a
// sink the lines are dropped.
class LogSink
{
public:
    virtual ~LogSink() = default;
    virtual void Write(std::string_view line) = 0;
};

} // namespace rules
