#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "rules/DealRecords.h"

// The server's account of each settled deal, one line a deal, for whoever checks what the
// clients showed against what the server settled:
//
//   table=T deal=N flags=F collector=C users=U0,U1,U2,U3 points=P0,.. scores=S0,.. silver=V0,..
//
// by chair; flags are the result flags in hexadecimal (0x1 over, 0x10 all hearts, 0x20 all
// scoring cards), collector the chair that took them all (-1 for none), points the points taken,
// scores and silver the changes the deal made.
namespace srv
{

std::string DealLogLine(int tableNo, const std::array<std::int32_t, 4>& users,
                        const rules::GameResultRecord& result);

// Appends the lines to a file, each flushed at once so a reader sees every deal as it ends.
class DealLog
{
public:
    explicit DealLog(const std::string& path);
    bool IsOpen() const { return m_file != nullptr; }
    void Write(const std::string& line);

private:
    struct Close {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::mutex m_mutex; // every table of the server writes here
    std::unique_ptr<std::FILE, Close> m_file;
};

} // namespace srv
