#pragma once

#include <string>
#include <vector>

// Starting other programs: always posix_spawn of a program path with its arguments as they are,
// never a shell, so nothing in an argument can become a command.
namespace fw
{

// Extra environment entries ("NAME=value") replace those of the same name. The child's pid, or
// -1 when it could not start.
int SpawnProgram(const std::string& program, const std::vector<std::string>& args,
                 const std::vector<std::string>& extraEnv = {});
// The same, looking the program up on PATH (for xdg-open).
int SpawnFromPath(const std::string& program, const std::vector<std::string>& args);
// Waits for a child started here; its exit status, -1 when it was killed or is unknown.
int WaitChild(int pid);
// This process's own executable.
std::string OwnExecutablePath();

} // namespace fw
