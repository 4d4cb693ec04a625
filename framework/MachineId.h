#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The machine id that requests carry: hexadecimal text made from the wired Ethernet adapters'
// hardware addresses, or, on a machine without one, an id kept in the hall's hmlq.ini.
namespace fw
{

struct NetAdapter {
    std::string name;
    bool ethernet = false;  // hardware type Ethernet
    bool wireless = false;  // Ethernet framing over radio: not a wired adapter
    bool isVirtual = false; // bridges, tunnels, containers: no hardware of their own
    std::vector<std::uint8_t> address;
};

using AdapterList = std::optional<std::vector<NetAdapter>>;

// The adapters in interface order; nullopt when the system cannot be asked.
AdapterList ListNetAdapters(const std::string& sysClassNet = "/sys/class/net");

constexpr std::size_t kMacBufferSize = 128;

// Appends the address of every wired Ethernet adapter, in list order, while it fits the buffer;
// returns how many it appended, -1 when the query failed.
int GetEthernetMacs(std::span<std::uint8_t, kMacBufferSize> buffer, const AdapterList& adapters);

// 31 characters of hex from the addresses; without an adapter SYSTEM/UniqueID of `hmlqIni`,
// made at random (30 hex digits) and stored there when it is missing.
std::string GetMachineUniqueId(const AdapterList& adapters, const std::string& hmlqIni);
// The same for this machine and the hall's hmlq.ini.
std::string GetMachineUniqueId();

} // namespace fw
