#include "standins/hall/HallFolder.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "net/OxtCipher.h"
#include "platform/core/Paths.h"
#include "platform/core/Profile.h"

namespace standin
{
namespace
{

namespace fs = std::filesystem;

constexpr char kCardLibrary[] = "dudiveriv.dll";
constexpr std::size_t kDomainRecord = 64;
// The sites whose pages may be shown and signed: the stand-in's web root is on this machine.
constexpr const char* kDomains[] = {"127.0.0.1", "localhost"};

// The installation's files over the hall folder's, so a new build's pictures take their place. A
// running client maps the library: a new one replaces it whole and is never written into.
bool CopyInstallation(const std::string& installDir, const std::string& hallDir)
{
    std::error_code ec;
    const fs::path from(installDir), to(hallDir);
    if (fs::equivalent(from, to, ec))
        return true;
    const fs::path library = to / kCardLibrary;
    const fs::path fresh = library.string() + ".new";
    fs::copy(from / "Share", to / "Share",
             fs::copy_options::recursive | fs::copy_options::update_existing, ec);
    if (ec || !fs::copy_file(from / kCardLibrary, fresh, fs::copy_options::overwrite_existing, ec))
        return false;
    fs::rename(fresh, library, ec);
    return !ec;
}

// One record of 64 bytes per site, its name NUL-terminated: the first 64 bytes of the cipher text,
// which are the record's own four blocks (the cipher's padding block is not kept).
bool WriteDomainList(const std::string& path, const plat::Key128& key)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const std::string name : kDomains) {
        std::vector<std::uint8_t> record(kDomainRecord, 0);
        std::copy(name.begin(), name.end(), record.begin());
        std::vector<std::uint8_t> sealed;
        if (!COxtCipher().Transform(key, 128, record, sealed, OXT_FLAG_AES | OXT_ENCODE) ||
            sealed.size() < kDomainRecord)
            return false;
        out.write(reinterpret_cast<const char*>(sealed.data()), kDomainRecord);
    }
    return static_cast<bool>(out.flush());
}

// What the user or the client changed since stays as it is.
bool WriteDefault(const std::string& file, const char* section, const std::string& key,
                  const std::string& value)
{
    return !GetPrivateProfileString(section, key, "", file).empty() ||
           WritePrivateProfileString(section, key, value, file);
}

} // namespace

bool PrepareHallFolder(const std::string& hallDir, const std::string& systemDir,
                       const std::string& installDir, const HallOptions& options,
                       const plat::Key128& domainListKey)
{
    std::error_code ec;
    for (const char* folder : {"users", "Share/advert"}) {
        fs::create_directories(plat::JoinPath(hallDir, folder), ec);
        if (ec)
            return false;
    }
    fs::create_directories(systemDir, ec);
    if (ec || !CopyInstallation(installDir, hallDir) ||
        !WriteDomainList(plat::JoinPath(hallDir, "Share/advert/domain.dat"), domainListKey))
        return false;
    const std::string hmlq = plat::JoinPath(systemDir, "hmlq.ini");
    const std::string dedevere = plat::JoinPath(hallDir, "DedeVere.ini");
    const std::string user =
        plat::JoinPath(hallDir, "users/" + std::to_string(options.user) + ".dat");
    const std::string link = plat::JoinPath(hallDir, "standin-hall");
    fs::remove(link, ec);
    fs::create_symlink(plat::JoinPath(installDir, "standin-hall"), link, ec);
    bool ok = WritePrivateProfileString("SYSTEM", "ExePath", link, hmlq);
    ok = ok && WriteDefault(dedevere, "PROXY", "Need", "0");
    // The list's row colours are read as decimal COLORREF values.
    ok = ok && WriteDefault(user, "PLAYER", "FriendColor", "8421440");
    ok = ok && WriteDefault(user, "PLAYER", "KnowColor", "10715996");
    ok = ok && WriteDefault(user, "PLAYER", "UnwelcomeColor", "3158064");
    for (int i = 0; ok && i < 6; ++i)
        ok = WriteDefault(user, "FIXDEPOSIT", "Fix" + std::to_string(i),
                          std::to_string((i + 1) * 1000));
    return ok;
}

} // namespace standin
