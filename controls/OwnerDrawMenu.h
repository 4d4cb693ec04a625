#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include <QFont>
#include <QPixmap>
#include <QString>

#include "platform/core/WinTypes.h"
#include "platform/core/WindowHandle.h"

class QWidget;

// Menu item flags and popup tracking flags, with the system's values.
inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_UNCHECKED = 0x0000;
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MF_END = 0x0080;
inline constexpr UINT MF_OWNERDRAW = 0x0100;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_SEPARATOR = 0x0800;
inline constexpr UINT TPM_LEFTALIGN = 0x0000;
inline constexpr UINT TPM_RIGHTBUTTON = 0x0002;
inline constexpr UINT TPM_RIGHTALIGN = 0x0008;
inline constexpr UINT TPM_RETURNCMD = 0x0100;

class COwnerDrawMenu;

// One item's record: its text (a tab separates the accelerator text) and optional image.
struct COwnerDrawMenuItem {
    QString text;
    int imageIndex = -1; // 0 when the item shows `image`
    int toolbarId = -1;  // 0 once ModifyItem gave an image
    UINT flags = 0;
    UINT_PTR commandId = 0;
    QPixmap image;
    std::unique_ptr<COwnerDrawMenu> subMenu; // popup items only

    bool IsSeparator() const { return (flags & MF_SEPARATOR) != 0; }
};

namespace ctl
{

// How the menu measures text: the width of a text in the menu font (bold or not) and the height
// of one menu line (the system's SM_CYMENU).
struct MenuMetrics {
    std::function<int(const QString& text, bool bold)> textWidth;
    int lineHeight = 19;
};

// Metrics of the system menu font.
MenuMetrics SystemMenuMetrics();
QFont MenuFont(bool bold);

} // namespace ctl

// A popup menu whose items are all owner-drawn, each with a record that holds its text and image,
// drawn in a flat or a classic look (OwnerDrawMenuStyle). Texts in the ANSI calls are GBK.
class COwnerDrawMenu
{
public:
    COwnerDrawMenu();
    virtual ~COwnerDrawMenu();
    COwnerDrawMenu(const COwnerDrawMenu&) = delete;
    COwnerDrawMenu& operator=(const COwnerDrawMenu&) = delete;

    virtual BOOL LoadMenu(UINT id);
    virtual BOOL LoadMenuResource(int id);
    virtual void DestroyMenu();

    // Command id 0 makes a separator, whatever the text.
    BOOL AppendMenu(UINT flags, UINT_PTR id, std::string_view gbkText, int toolbarId = -1);
    BOOL AppendMenuW(UINT flags, UINT_PTR id, const QString& text, int toolbarId = -1);
    // A popup item; the menu owns the sub-menu from now on.
    BOOL AppendPopup(std::unique_ptr<COwnerDrawMenu> subMenu, const QString& text);
    // Before the item at a position (MF_BYPOSITION, -1 the end) or before the item with a command.
    BOOL InsertMenu(UINT item, UINT flags, UINT_PTR id, std::string_view gbkText,
                    int toolbarId = -1);
    BOOL InsertMenuW(UINT item, UINT flags, UINT_PTR id, const QString& text, int toolbarId = -1);
    BOOL RemoveMenu(UINT item, UINT flags);

    // Every item with the command, in all levels: new text when given (GBK, null keeps it), the
    // image when given (null removes it). FALSE when no item has the command.
    BOOL ModifyItem(const char* gbkText, UINT id, const QPixmap* image);
    // Replaces the text of the item's record only; TRUE when the item was found.
    BOOL SetItemText(UINT item, std::string_view gbkText, UINT flags = MF_BYCOMMAND);
    BOOL SetItemTextW(UINT item, const QString& text, UINT flags = MF_BYCOMMAND);
    void SetBoldItem(UINT id) { m_boldItem = id; }
    UINT GetBoldItem() const { return m_boldItem; }

    // The level (this or a sub-menu, depth first in item order) that holds the command, and its
    // position there; null and -1 when none.
    COwnerDrawMenu* FindItem(UINT id, int& position);
    COwnerDrawMenu* GetSubMenu(int position) const;

    // MF_ENABLED / MF_GRAYED / MF_DISABLED and MF_CHECKED / MF_UNCHECKED; the previous state,
    // or 0xFFFFFFFF when the item does not exist.
    UINT EnableMenuItem(UINT item, UINT flags);
    UINT CheckMenuItem(UINT item, UINT flags);
    UINT GetMenuState(UINT item, UINT flags);
    int GetMenuItemCount() const { return static_cast<int>(m_items.size()); }
    // The command of the item at a position; 0xFFFFFFFF for popups and bad positions.
    UINT GetMenuItemID(int position) const;
    const COwnerDrawMenuItem* GetItem(int position) const;

    // Size of an item in the menu font (with the bold item in bold).
    virtual void MeasureItem(const COwnerDrawMenuItem& item, int& width, int& height) const;
    // Pads the texts before the tab with spaces to the widest of the level (plus one space).
    void AlignAccelerators();

    void SetMetrics(ctl::MenuMetrics metrics);
    const ctl::MenuMetrics& Metrics() const { return m_metrics; }
    int IconWidth() const { return m_iconWidth; }
    int IconHeight() const { return m_iconHeight; }

    // Shows the menu at a screen point (TPM_RIGHTALIGN: the point is its right edge). With
    // TPM_RETURNCMD returns the chosen command (0 when dismissed); otherwise posts WM_COMMAND with
    // it to `owner` and returns TRUE when something was chosen.
    int TrackPopupMenu(UINT flags, int x, int y, plat::WindowHandle owner = 0,
                       QWidget* parent = nullptr);

private:
    BOOL AddItem(int position, UINT flags, UINT_PTR id, const QString& text, int toolbarId,
                 std::unique_ptr<COwnerDrawMenu> subMenu);
    COwnerDrawMenuItem* Resolve(UINT item, UINT flags, COwnerDrawMenu*& level, int& position);
    void RemoveAt(int position);
    // Sets the state bits of `mask` to those of `flags`; the previous bits.
    UINT ChangeState(UINT item, UINT flags, UINT mask);

    std::vector<std::unique_ptr<COwnerDrawMenuItem>> m_items;
    int m_iconWidth = 16;
    int m_iconHeight = 15;
    UINT m_boldItem = 0;
    ctl::MenuMetrics m_metrics;
};
