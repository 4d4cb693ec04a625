#include "standins/hall/HallFolder.h"

#include <filesystem>
#include <system_error>

#include "platform/core/Paths.h"
#include "platform/core/Profile.h"

namespace standin
{

bool PrepareHallFolder(const std::string& hallDir, const std::string& systemDir,
                       const std::string& hallProgram, const HallOptions& options)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const char* folder :
         {"users", "Share/Image/portrait", "Share/Image/face", "Share/sound", "Share/advert"}) {
        fs::create_directories(plat::JoinPath(hallDir, folder), ec);
        if (ec)
            return false;
    }
    fs::create_directories(systemDir, ec);
    if (ec)
        return false;
    const std::string hmlq = plat::JoinPath(systemDir, "hmlq.ini");
    const std::string dedevere = plat::JoinPath(hallDir, "DedeVere.ini");
    const std::string user =
        plat::JoinPath(hallDir, "users/" + std::to_string(options.user) + ".dat");
    const std::string link = plat::JoinPath(hallDir, "standin-hall");
    fs::remove(link, ec);
    fs::create_symlink(hallProgram, link, ec);
    bool ok = WritePrivateProfileString("SYSTEM", "ExePath", link, hmlq);
    ok = ok && WritePrivateProfileString("PROXY", "Need", "0", dedevere);
    ok = ok && WritePrivateProfileString("PLAYER", "FriendColor", "0 128 0", user);
    ok = ok && WritePrivateProfileString("PLAYER", "KnowColor", "0 0 255", user);
    ok = ok && WritePrivateProfileString("PLAYER", "UnwelcomeColor", "128 128 128", user);
    for (int i = 0; ok && i < 6; ++i)
        ok = WritePrivateProfileString("FIXDEPOSIT", "Fix" + std::to_string(i),
                                       std::to_string((i + 1) * 1000), user);
    return ok;
}

} // namespace standin
