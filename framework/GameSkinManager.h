#pragma once

#include <array>
#include <map>
#include <string>

#include <QImage>

#include "platform/core/WinTypes.h"
#include "platform/core/WindowHandle.h"
#include "platform/gui/GdiTypes.h"

class COwnerDrawMenu;

// Command ids of the skin menu: 20000 opens the page of more skins, 20001 + index picks a skin.
inline constexpr int ID_SKIN_MORE = 20000;
inline constexpr int ID_SKIN_FIRST = 20001;
inline constexpr int kMaxMenuSkins = 64;
inline constexpr int ID_SKIN_LAST = ID_SKIN_FIRST + kMaxMenuSkins - 1;

// The skin in use, the installed skins and the choice kept in the game's INI file ([SKIN] Path).
// A skin is a folder under "<program>/skins/" holding a skin.ini; the skin engine draws from the
// same folder, and this manager loads, switches and unloads it. Without a skin every reader gives
// its default. The game's skin settings derive and add their keys. UI thread only.
class CGameSkinManager
{
public:
    // The game's INI file, where the choice is kept ("<program>/<short name>.ini").
    explicit CGameSkinManager(std::string gameIniPath = {});
    virtual ~CGameSkinManager();
    CGameSkinManager(const CGameSkinManager&) = delete;
    CGameSkinManager& operator=(const CGameSkinManager&) = delete;

    void SetGameIniPath(std::string path) { m_gameIni = std::move(path); }
    const std::string& GameIniPath() const { return m_gameIni; }

    // The chosen skin (falling back to the default skin), the scan, and the engine's load: its
    // result, or 0 without a skin.
    virtual int Load();
    virtual void Unload();
    // Adds every "<program>/skins/<F>/skin.ini" to the table; existing indexes are overwritten.
    virtual void ScanSkins();
    // Current path := path, also written to the game's INI file.
    virtual void SetSkinPath(const std::string& path);
    virtual BOOL HasSkin() const;
    // Equal to the current path without regard to case.
    virtual BOOL IsCurrentSkin(const std::string& path) const;
    virtual int GetCurrentSkinIndex() const;
    // Tracks the skin menu at (x, y), right-aligned; the chosen command, 0 for none.
    virtual int ShowSkinMenu(int x, int y, plat::WindowHandle owner);
    virtual std::string GetSkinPath() const;
    // The current skin's folder with a trailing '/', "" without a skin.
    virtual std::string GetSkinFolder() const;
    virtual std::string GetJpgResourcePath(const std::string& key) const;
    virtual std::string GetBitmapResourcePath(const std::string& key) const;
    // [SKIN] Name of a skin.ini (GBK, at most 255 bytes), "方案" when it has none.
    virtual std::string GetSkinName(const std::string& skinIni) const;
    // skin.ico beside a skin.ini at its own size; a null image when it cannot be loaded.
    virtual QImage LoadSkinIcon(const std::string& skinIni) const;
    // "r g b" of the current skin.ini; an empty or missing value gives the caller's default.
    virtual COLORREF GetColor(const std::string& section, const std::string& key,
                              COLORREF fallback) const;
    virtual int GetDlgBarBkLeftWidth() const;
    virtual int GetAdvertLeft() const;
    virtual int GetAdvertTop() const;
    virtual int GetButtonWidth() const;
    virtual int GetButtonHeight() const;
    virtual int GetSplitterVerWidth() const;
    virtual int GetSplitterHorHeight() const;
    // LeftIn, LeftOut, RightIn, RightOut.
    virtual void GetFrameColors(std::array<COLORREF, 4>& colours) const;

    // Fills the first level of menu 131 with the skins (checked: the current one), a separator
    // when there is one, and "更多皮肤..." (20000) in place of the stored item 32781.
    void FillSkinMenu(COwnerDrawMenu& menu) const;
    // Where the frame shows the skin menu for a WM_GAME_SKINMENU: wParam is the vertical offset
    // itself (never an address), x the smaller of the screen's width and the frame's right edge.
    static POINT SkinMenuPoint(const RECT& frame, int screenWidth, WPARAM offset);

    // The skin.ini of a table index, "" when the table has none.
    std::string GetSkinAt(int index) const;
    const std::map<int, std::string>& Skins() const { return m_skins; }
    // The path the user picked, applied by the frame a moment later.
    void SetChosenSkinPath(std::string path) { m_chosen = std::move(path); }
    const std::string& GetChosenSkinPath() const { return m_chosen; }

protected:
    // A value of the current skin.ini, trimmed of blanks; "" without a skin.
    std::string ReadSkinString(const std::string& section, const std::string& key) const;
    int ReadSkinInt(const std::string& section, const std::string& key, int fallback) const;

private:
    std::string m_gameIni;
    std::string m_current;
    std::string m_chosen;
    std::map<int, std::string> m_skins;
};
