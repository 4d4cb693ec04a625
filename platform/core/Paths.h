#pragma once

#include <string>
#include <string_view>

// Paths inside the program use '/'. Names that come from outside (INI values, skin files, hall
// records) were matched without regard to case, so lookups go through ResolveNoCase.
namespace plat
{

// The folder of the running program, without a trailing '/'.
std::string ProgramDir();
// Puts the program's folder elsewhere (tests give each case a folder of its own); empty restores
// the real one.
void SetProgramDir(std::string dir);

// dir + '/' + name, with exactly one '/' between them; '\\' in name becomes '/'.
std::string JoinPath(std::string_view dir, std::string_view name);

// The existing path whose components match `path` without regard to ASCII case, or `path` itself
// when nothing matches (so a file about to be created keeps the name it was given).
std::string ResolveNoCase(std::string_view path);

} // namespace plat
