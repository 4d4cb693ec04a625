#pragma once

#include <cstdint>
#include <span>

// The program's menu templates as data: items in order, a popup opening a level that the next
// item with MF_END closes.
namespace ctl
{

struct MenuTemplateItem {
    std::uint16_t flags; // MF_POPUP, MF_END, MF_SEPARATOR, MF_GRAYED, MF_CHECKED
    std::uint16_t id;    // unused for popups
    const char16_t* text;
};

inline constexpr int IDR_COFFER_MENU = 129;
inline constexpr int IDR_PLAYER_MENU = 130;
inline constexpr int IDR_SKIN_MENU = 131;

// The template of a menu resource; empty when there is none.
std::span<const MenuTemplateItem> FindMenuTemplate(int id);

} // namespace ctl
