#pragma once

#include <string>
#include <string_view>

// The INI profile calls, with the semantics the system's settings files were written for:
// section and key names match without regard to ASCII case, the first match wins, values are
// trimmed (and lose one pair of surrounding quotes), and a missing file, section or key gives the
// default. Text is kept as the file's bytes (GBK); nothing is converted. File names are matched
// without regard to case as well.

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::string_view file);

// The same lookup in a settings file's bytes already in memory (a file read once at load).
std::string GetProfileStringFromText(std::string_view section, std::string_view key,
                                     std::string_view defaultValue, std::string_view text);

// Decimal with an optional sign, or hexadecimal after "0x"; a value that is no number gives 0,
// an empty or missing one the default.
int GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue,
                         std::string_view file);

// Writes key=value into its section, creating the file and the section when needed. Only the
// key's own line changes; every other byte of the file stays as it was. False when the file
// cannot be written or a name is unusable (empty, or holding '=', '[' or a line break).
bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, std::string_view file);
