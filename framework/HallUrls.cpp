/*
 * Builds web addresses by joining strings; nothing is fetched here. The advert and coffer pages
 * look in the INI file first and fall back to an address made from the room record or the web root
 * when the key is missing or blank.
 */
#include "framework/HallUrls.h"

#include "framework/Helpers.h"
#include "platform/core/Profile.h"
#include "platform/core/Text.h"

namespace fw
{
namespace
{

constexpr std::size_t kMaxUrl = 259;

std::string AdvertKey(std::string_view key, std::string_view gameIni)
{
    std::string value = GetPrivateProfileString("ADVERT", key, "", gameIni);
    // The cut to 259 bytes comes before the trim, so leading blanks count towards the limit.
    if (value.size() > kMaxUrl)
        value.resize(kMaxUrl);
    return TrimSpaces(value);
}

} // namespace

std::string GetSkinUrl(std::string_view webRoot, std::string_view shortName)
{
    return std::string(webRoot) + "skin/" + std::string(shortName) + "/";
}

std::string GetAdvertUrl(std::string_view gameIni, const RoomRecord& room, int gameNumber)
{
    std::string url = AdvertKey("WWW3", gameIni);
    if (url.empty())
        url = std::string(plat::FieldText(room.advertBase, sizeof room.advertBase)) +
              "/advert/window/" + IntToString(gameNumber) + "/kw.htm";
    return url;
}

std::string GetCofferUrl(std::string_view gameIni, std::string_view webRoot)
{
    std::string url = AdvertKey("CofferUrl", gameIni);
    if (url.empty()) {
        // The fixed path brings its own '/', so a root ending in none, one or several slashes
        // gives the same address.
        while (!webRoot.empty() && webRoot.back() == '/')
            webRoot.remove_suffix(1);
        url = std::string(webRoot) + "/dedevere/hall/888/coffer.aspx";
    }
    return url;
}

std::string GetNoticeBaseUrl(const RoomRecord& room)
{
    return std::string(plat::FieldText(room.noticeBase, sizeof room.noticeBase));
}

} // namespace fw
