#pragma once

#include <string>

#include "standins/hall/StandinHall.h"

namespace standin
{

// Makes the hall's installation as the client reads it: hmlq.ini in the system folder naming the
// hall program (a link in the hall folder to `hallProgram`), and in the hall folder DedeVere.ini,
// users/<id>.dat and the Share folders.
// False when a folder or file cannot be made.
bool PrepareHallFolder(const std::string& hallDir, const std::string& systemDir,
                       const std::string& hallProgram, const HallOptions& options);

} // namespace standin
