#pragma once

#include <string>

#include "platform/core/DeploymentSettings.h"
#include "standins/hall/StandinHall.h"

namespace standin
{

// Makes the hall's installation as the client reads it: hmlq.ini in the system folder naming the
// hall program (a link in the hall folder to `installDir`/standin-hall); in the hall folder the
// card-resource library and the Share folder copied from `installDir`, DedeVere.ini, the user's
// users/<id>.dat and the domain list (Share/advert/domain.dat, enciphered with `domainListKey`).
// Settings already in DedeVere.ini and users/<id>.dat are kept.
// False when a folder or file cannot be made or the installation lacks a file.
bool PrepareHallFolder(const std::string& hallDir, const std::string& systemDir,
                       const std::string& installDir, const HallOptions& options,
                       const plat::Key128& domainListKey);

} // namespace standin
