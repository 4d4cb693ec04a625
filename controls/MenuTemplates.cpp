/*
 * Holds the menus as constant flat tables and finds one by its id. The first entry opens the
 * popup, and its items follow until one marked kEnd closes the level. The returned span points at
 * static data and stays valid for the whole run.
 */
#include "controls/MenuTemplates.h"

#include "controls/OwnerDrawMenu.h"

namespace ctl
{
namespace
{

constexpr std::uint16_t kPopup = MF_POPUP;
constexpr std::uint16_t kEnd = MF_END;
constexpr std::uint16_t kSep = MF_SEPARATOR;

// The coffer button's menu; the six amounts get their texts when the menu is shown.
constexpr MenuTemplateItem kCofferMenu[] = {
    {kPopup | kEnd, 0, u"coffer"}, {0, 222, u"100 两"},  {0, 223, u"200 两"},
    {0, 224, u"500 两"},           {0, 225, u"1000 两"}, {0, 226, u"10000 两"},
    {0, 227, u"30000 两"},         {kSep, 0, u""},       {0, 228, u"设置常用金额..."},
    {kEnd, 229, u"打开保险箱..."},
};

// A new last entry must take over kEnd from the old one, since that flag closes the popup.
constexpr MenuTemplateItem kPlayerMenu[] = {
    {kPopup | kEnd, 0, u"playerlist"},
    {0, 1900, u"hello"},
    {kSep, 0, u""},
    {0, 1901, u"详细信息"},
    {kSep, 0, u""},
    {0, 1902, u"级别"},
    {0, 1903, u"积分"},
    {0, 1904, u"银子"},
    {kSep, 0, u""},
    {0, 32782, u"允许看牌"},
    {kSep, 0, u""},
    {kEnd, 1905, u"呼叫玩家"},
};

// The first entry carries kEnd too, because it is the only one on its own level.
constexpr MenuTemplateItem kSkinMenu[] = {
    {kPopup | kEnd, 0, u"skin"},
    {kEnd, 32781, u"更多皮肤..."},
};

} // namespace

std::span<const MenuTemplateItem> FindMenuTemplate(int id)
{
    switch (id) {
    case IDR_COFFER_MENU:
        return kCofferMenu;
    case IDR_PLAYER_MENU:
        return kPlayerMenu;
    case IDR_SKIN_MENU:
        return kSkinMenu;
    default:
        // An unknown id gives an empty span, which callers can test for.
        return {};
    }
}

} // namespace ctl
