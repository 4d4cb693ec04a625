/*
 * Formats a settled deal as one line of text and appends such lines to a file. DealLogLine only
 * builds the string; DealLog::Write holds the lock while writing, so lines from several tables
 * stay whole.
 */
#include "standins/server/DealLog.h"

#include <cinttypes>

namespace srv
{
namespace
{

template <typename Words> std::string Joined(const Words& words)
{
    std::string out;
    for (std::size_t c = 0; c < 4; ++c)
        out += (c > 0 ? "," : "") + std::to_string(words[c]);
    return out;
}

} // namespace

std::string DealLogLine(int tableNo, const std::array<std::int32_t, 4>& users,
                        const rules::GameResultRecord& result)
{
    char head[96];
    // Even the widest values need 73 characters and the terminator, so the 96 bytes never cut the
    // head.
    std::snprintf(head, sizeof head,
                  "table=%d deal=%" PRId32 " flags=0x%" PRIx32 " collector=%" PRId32, tableNo,
                  result.gameCount, static_cast<std::uint32_t>(result.resultFlags),
                  result.collector);
    return std::string(head) + " users=" + Joined(users) + " points=" + Joined(result.points) +
           " scores=" + Joined(result.scoreChange) + " silver=" + Joined(result.silverChange);
}

DealLog::DealLog(const std::string& path)
    : m_file(std::fopen(path.c_str(), "ae"))
{
}

void DealLog::Write(const std::string& line)
{
    std::lock_guard lock(m_mutex);
    // If the file could not be opened, lines are dropped; IsOpen tells the caller.
    if (!m_file)
        return;
    std::fprintf(m_file.get(), "%s\n", line.c_str());
    std::fflush(m_file.get());
}

} // namespace srv
