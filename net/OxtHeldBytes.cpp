/*
 * Keeps one process-wide map from connection id to bytes still held, behind a single mutex that
 * charging, releasing and reading each take for their whole lookup and change.
 */
#include "net/OxtHeldBytes.h"

#include <mutex>
#include <unordered_map>

namespace
{

struct HeldTable {
    std::mutex lock;
    std::unordered_map<std::uint32_t, std::size_t> bytes;
};

// Never destroyed: a message may still be freed while the process ends.
HeldTable& Table()
{
    static auto* table = new HeldTable;
    return *table;
}

} // namespace

bool net::ChargeHeldBytes(std::uint32_t connectionId, std::size_t bytes, std::size_t cap)
{
    HeldTable& table = Table();
    std::lock_guard lock(table.lock);
    auto found = table.bytes.find(connectionId);
    const std::size_t held = found == table.bytes.end() ? 0 : found->second;
    // Subtracts rather than adding, since held + bytes could wrap; the first test keeps cap -
    // bytes from wrapping. With cap 100 and 60 held, 40 more pass and 41 are refused.
    if (bytes > cap || held > cap - bytes)
        return false;
    if (found == table.bytes.end())
        table.bytes.emplace(connectionId, bytes);
    else
        found->second += bytes;
    return true;
}

void net::ReleaseHeldBytes(std::uint32_t connectionId, std::size_t bytes)
{
    HeldTable& table = Table();
    std::lock_guard lock(table.lock);
    const auto found = table.bytes.find(connectionId);
    if (found == table.bytes.end())
        return;
    // Erasing here also keeps the unsigned count from wrapping: releasing 50 of 30 held just
    // removes the entry.
    if (found->second <= bytes)
        table.bytes.erase(found);
    else
        found->second -= bytes;
}

std::size_t net::HeldBytes(std::uint32_t connectionId)
{
    HeldTable& table = Table();
    std::lock_guard lock(table.lock);
    const auto found = table.bytes.find(connectionId);
    return found == table.bytes.end() ? 0 : found->second;
}
