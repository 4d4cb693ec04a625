#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The deployment's secrets: the connection key (client and game server) and the hall key (client
// and hall), in one settings file that only its owner may read (mode 0600). The file is made with
// fresh random keys when it is missing. Keys never appear in code, logs or the user interface.
//
// File: RUVO_SETTINGS, else $XDG_CONFIG_HOME/ruvo/deployment.ini, else ~/.config/ruvo/...
//   ConnectionKey=<32 hex digits>
//   HallKey=<32 hex digits>
//   HallWebRoot=<url ending in '/'>   (optional; the hall's web site)
//   DomainListKey=<32 hex digits>      (optional; the hall's domain list key, else the hall key)
namespace plat
{

using Key128 = std::array<std::uint8_t, 16>;

struct DeploymentSettings {
    Key128 connectionKey{};
    Key128 hallKey{};
    std::string hallWebRoot;
    std::optional<Key128> domainListKey;

    const Key128& DomainListKey() const { return domainListKey ? *domainListKey : hallKey; }

    DeploymentSettings() = default;
    DeploymentSettings(const DeploymentSettings&) = default;
    DeploymentSettings& operator=(const DeploymentSettings&) = default;
    ~DeploymentSettings(); // wipes the keys
};

enum class SettingsResult {
    Ok,
    Created,     // was missing; made with random keys
    CannotRead,  // exists but cannot be opened or read
    CannotWrite, // missing and cannot be made
    NotPrivate,  // group or others may read it, or another user owns it
    NotRegular,  // a directory, device, FIFO or socket stands at the path
    Malformed,   // a key is missing or is not 32 hex digits
};

std::string DeploymentSettingsPath();
inline constexpr char kDefaultHallWebRoot[] = "http://127.0.0.1/";

// Reads the file at `path`, creating it when missing. On Ok and Created `out` holds the keys.
SettingsResult LoadDeploymentSettings(const std::string& path, DeploymentSettings& out);
// The file's text: Ok or Malformed.
SettingsResult ParseDeploymentSettings(std::string_view text, DeploymentSettings& out);
// A line for the user or the log; it never contains a key.
const char* DescribeSettingsResult(SettingsResult result);

} // namespace plat
