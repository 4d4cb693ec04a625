/*
 * Reads the process's resident set size from procfs and turns pages into bytes; a failed read
 * gives zero.
 */
#pragma once

#include <cstddef>
#include <fstream>

#include <unistd.h>

namespace flood_test
{

inline constexpr std::size_t kMegabyte = std::size_t{1} << 20;

// The process's resident memory now.
inline std::size_t ResidentBytes()
{
    std::ifstream in("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    in >> pages >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

} // namespace flood_test
