/*
 * Reads the system's network interfaces, keeps the physical wired ones and turns their hardware
 * addresses into hexadecimal text. ListNetAdapters gathers and orders the adapters,
 * GetEthernetMacs packs the usable addresses into one buffer, and GetMachineUniqueId encodes that
 * buffer or falls back to the stored or random id. The id stays the same between runs only while
 * the adapter order does, which is why the list is sorted.
 */
#include "framework/MachineId.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "framework/Helpers.h"
#include "platform/core/Profile.h"
#include "platform/core/Random.h"

namespace fw
{
namespace
{

namespace fs = std::filesystem;

constexpr int kArpEther = 1; // ARPHRD_ETHER in /sys/class/net/*/type
constexpr std::size_t kIdLength = 31;
constexpr std::size_t kRandomIdLength = 30;

// A file that cannot be opened gives an empty string, the same as an empty first line.
std::string ReadLine(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// The fallback covers only a missing or empty line; text that is not a number gives 0.
int ReadInt(const fs::path& file, int fallback)
{
    const std::string text = ReadLine(file);
    if (text.empty())
        return fallback;
    return std::atoi(text.c_str());
}

// Steps over two digits and a separator at a time, so "00:1a:2b" gives 0, 26, 43. One unreadable
// pair rejects the whole address, and GetEthernetMacs then skips the adapter.
std::vector<std::uint8_t> ParseMac(const std::string& text)
{
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < text.size(); i += 3) {
        unsigned value = 0;
        if (std::sscanf(text.c_str() + i, "%2x", &value) != 1)
            return {};
        bytes.push_back(static_cast<std::uint8_t>(value));
    }
    return bytes;
}

std::string Hex(std::span<const std::uint8_t> bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 0xF];
    }
    return out;
}

} // namespace

AdapterList ListNetAdapters(const std::string& sysClassNet)
{
    std::error_code ec;
    fs::directory_iterator it(sysClassNet, ec);
    if (ec)
        return std::nullopt;
    std::vector<std::pair<int, NetAdapter>> found;
    for (const auto& entry : it) {
        const fs::path dir = entry.path();
        NetAdapter a;
        a.name = dir.filename().string();
        a.ethernet = ReadInt(dir / "type", -1) == kArpEther;
        a.wireless = fs::exists(dir / "wireless", ec) || fs::exists(dir / "phy80211", ec);
        // Real adapters link to their bus device; virtual ones live under devices/virtual.
        const fs::path target = fs::canonical(dir, ec);
        // The error from resolving the link is tested first because the next exists call
        // overwrites it; an unresolved link counts as virtual.
        a.isVirtual = ec || !fs::exists(dir / "device", ec) ||
                      target.string().find("/devices/virtual/") != std::string::npos;
        a.address = ParseMac(ReadLine(dir / "address"));
        found.emplace_back(ReadInt(dir / "ifindex", 0), std::move(a));
    }
    // Directory iteration has no defined order, so the interface index decides it.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<NetAdapter> adapters;
    for (auto& [index, adapter] : found)
        adapters.push_back(std::move(adapter));
    return adapters;
}

int GetEthernetMacs(std::span<std::uint8_t, kMacBufferSize> buffer, const AdapterList& adapters)
{
    if (!adapters)
        return -1;
    std::size_t used = 0;
    int count = 0;
    for (const NetAdapter& a : *adapters) {
        if (!a.ethernet || a.wireless || a.isVirtual || a.address.empty())
            continue;
        // Stops at the first address that does not fit: of 6-byte addresses, 21 take 126 bytes and
        // a 22nd is left out.
        if (used + a.address.size() > buffer.size())
            break;
        std::copy(a.address.begin(), a.address.end(), buffer.begin() + used);
        used += a.address.size();
        ++count;
    }
    return count;
}

std::string GetMachineUniqueId(const AdapterList& adapters, const std::string& hmlqIni)
{
    std::array<std::uint8_t, kMacBufferSize> macs{};
    std::string id;
    // The whole zero-filled buffer is encoded, then cut. One 6-byte address gives 12 digits
    // followed by 19 zeros; with three, only 7 digits of the third remain. Both 0 and -1 take the
    // other branch.
    if (GetEthernetMacs(macs, adapters) > 0)
        id = Hex(macs).substr(0, kIdLength);
    else
        id = GetPrivateProfileString("SYSTEM", "UniqueID", "", hmlqIni).substr(0, kIdLength);
    TrimSpaces(id);
    if (id.empty()) {
        std::array<std::uint8_t, kRandomIdLength / 2> random{};
        plat::FillRandom(random);
        id = Hex(random);
        WritePrivateProfileString("SYSTEM", "UniqueID", id, hmlqIni);
    }
    return id;
}

std::string GetMachineUniqueId()
{
    return GetMachineUniqueId(ListNetAdapters(), GetHallSystemIniPath());
}

} // namespace fw
