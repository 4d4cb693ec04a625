#pragma once

#include <string_view>

#include "rules/LogSink.h"

namespace srv
{

// The rules engine's lines (its refusals) go to the process's daily log (net/OxtLog.h), which the
// program opens at start; before that they are dropped.
class DailyLogSink : public rules::LogSink
{
public:
    void Write(std::string_view line) override;
};

// One sink for every table of the process.
rules::LogSink& TheDailyLogSink();

} // namespace srv
