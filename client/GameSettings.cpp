/*
 * Loads and stores the settings by walking one table of key name, member and default, so reading
 * and writing use the same keys.
 */
#include "client/GameSettings.h"

#include "platform/core/Profile.h"

namespace client
{
namespace
{

constexpr const char* kSection = "GAMESET";

struct Key {
    const char* name;
    int GameSettings::*field;
    int fallback;
};

constexpr Key kKeys[] = {
    {"BankerColor", &GameSettings::bankerColor, 16512}, // red 128, green 64, blue 0
    {"Silence", &GameSettings::silence, 0},
    {"RejectKanPaiAsk", &GameSettings::rejectKanPaiAsk, 0},
};

} // namespace

void GameSettings::Read(const std::string& iniPath)
{
    for (const Key& k : kKeys)
        this->*k.field = GetPrivateProfileInt(kSection, k.name, k.fallback, iniPath);
}

bool GameSettings::Write(const std::string& iniPath) const
{
    bool ok = true;
    // The write stands to the left of && so that one failed key does not stop the later ones from
    // being written.
    for (const Key& k : kKeys)
        ok = WritePrivateProfileString(kSection, k.name, std::to_string(this->*k.field), iniPath) &&
             ok;
    return ok;
}

} // namespace client
