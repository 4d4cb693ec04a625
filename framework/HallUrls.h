#pragma once

#include <string>
#include <string_view>

#include "framework/HallRecords.h"

// The web pages the client opens, from the game's INI file (section ADVERT), the room record and
// the hall's web root (a deployment setting, ending in '/').
namespace fw
{

// "<web root>skin/<short name>/"
std::string GetSkinUrl(std::string_view webRoot, std::string_view shortName);
// ADVERT/WWW3, else "<advert base>/advert/window/<game>/kw.htm".
std::string GetAdvertUrl(std::string_view gameIni, const RoomRecord& room, int gameNumber);
// ADVERT/CofferUrl, else the hall's own coffer page.
std::string GetCofferUrl(std::string_view gameIni, std::string_view webRoot);
std::string GetNoticeBaseUrl(const RoomRecord& room);

} // namespace fw
