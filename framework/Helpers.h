#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Folders, files and small text helpers that the framework and the game share. Every folder
// result ends with '/'. The hall's system folder is HALL_SYSTEM_DIR, else $XDG_CONFIG_HOME/hall.
namespace fw
{

std::string GetAppDir();
// "<program>/temp/", created when missing.
std::string GetTempDir();
// The game's own INI file, "<program>/<short name>.ini".
std::string GetGameIniPath(std::string_view shortName);
// SKIN/Path of the game's INI file: the chosen skin's skin.ini.
std::string GetSkinPath(std::string_view shortName);

std::string GetHallSystemDir();
// hmlq.ini in the hall's system folder.
std::string GetHallSystemIniPath();
// SYSTEM/ExePath of hmlq.ini: the hall program.
std::string GetHallExePath();
// The hall program's folder; "" when hmlq.ini names none.
std::string GetHallDir();
std::string GetUserDataPath(int userId);
std::string GetHallIniPath();
std::string GetPortraitDir();
std::string GetDomainListPath();

// Removes leading and trailing ' ' (only that character) in place.
std::string& TrimSpaces(std::string& text);
std::string IntToString(int n);
// "r g b" as a COLORREF (0x00BBGGRR); one number serves all three; "" gives `fallback`.
std::uint32_t ParseColor(std::string_view text, std::uint32_t fallback);
// The title shown for an amount of silver, UTF-8.
std::string GetWealthTitle(int silver);
// Puts "http://" in front unless the text begins with it in any case.
void EnsureHttpPrefix(std::string& url);

} // namespace fw
