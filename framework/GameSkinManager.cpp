/*
 * Decides which skin is in use, lists the installed ones and reads paths, colours and sizes from
 * the current skin.ini. Load settles m_current first, from the game's INI file or the default
 * skin, then scans the folders and last hands the path to the skin engine. The readers of the
 * current skin go through ReadSkinString and ReadSkinInt, which look at m_current on each call, so
 * a new path changes their results at once. The keys of m_skins tie the menu to the table: index 2
 * is command 20003.
 */
#include "framework/GameSkinManager.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <vector>

#include <QImageReader>

#include "controls/MenuTemplates.h"
#include "controls/OwnerDrawMenu.h"
#include "framework/Helpers.h"
#include "platform/core/Paths.h"
#include "platform/core/Profile.h"
#include "platform/core/Text.h"
#include "platform/gui/SkinLib.h"

namespace
{

constexpr std::size_t kMaxPath = 259;
constexpr std::size_t kMaxValue = 257;
constexpr std::size_t kMaxName = 255;
constexpr int kStoredMoreItem = 32781;
constexpr char kSkinIni[] = "skin.ini";

// An empty path is refused before the lookup, so an unset INI value counts as no file. The
// error_code overload turns a failed lookup into false instead of an exception.
bool IsFile(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(plat::ResolveNoCase(path), ec);
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    // The four-iterator form also compares the lengths, so a prefix is not a match. The casts are
    // needed because std::tolower is undefined for the negative values that bytes above 127 have
    // in a signed char.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// Keeps the slash, so a file name can be appended directly: "skins/skin1/skin.ini" gives
// "skins/skin1/". A path without '/' gives "".
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string Trimmed(std::string text)
{
    return fw::TrimSpaces(text);
}

// A file the skin names, relative to its folder; skin files may separate folders with '\\'.
std::string SkinFile(const std::string& folder, std::string name)
{
    // Only the skin's own text is converted: "img\\bar.jpg" in folder "skins/skin1/" gives
    // "skins/skin1/img/bar.jpg". An empty name gives the folder alone.
    std::replace(name.begin(), name.end(), '\\', '/');
    return folder + name;
}

} // namespace

CGameSkinManager::CGameSkinManager(std::string gameIniPath)
    : m_gameIni(std::move(gameIniPath))
{
}

CGameSkinManager::~CGameSkinManager() = default;

int CGameSkinManager::Load()
{
    const std::string chosen(
        plat::CutGbk(GetPrivateProfileString("SKIN", "Path", "", m_gameIni), kMaxPath));
    const std::string fallback = fw::GetAppDir() + "skins/skin1/" + kSkinIni;
    // A valid choice is used without being written back, while the fallback goes through
    // SetSkinPath and so becomes the saved choice. When neither file exists, m_current keeps the
    // value it had.
    if (IsFile(chosen))
        m_current = plat::ResolveNoCase(chosen);
    else if (IsFile(fallback))
        SetSkinPath(plat::ResolveNoCase(fallback));
    // Runs even without a usable skin, so the menu can still offer the installed ones.
    ScanSkins();
    return HasSkin() ? SkinLoad(m_current, 1) : 0;
}

void CGameSkinManager::Unload()
{
    if (!HasSkin())
        return;
    // The engine lets go of the skin before the path is forgotten; a second call then stops at the
    // check above. The choice in the INI file stays for the next Load.
    SkinUnload();
    m_current.clear();
}

void CGameSkinManager::ScanSkins()
{
    // Sorted by name, so the menu keeps its order from run to run.
    const std::string root = plat::ResolveNoCase(fw::GetAppDir() + "skins");
    std::vector<std::string> folders;
    std::error_code ec;
    // With an error_code, a missing skins folder gives an empty loop and leaves the table as it
    // was.
    for (const auto& entry : std::filesystem::directory_iterator(root, ec)) {
        std::error_code typeError;
        if (entry.is_directory(typeError))
            folders.push_back(entry.path().filename().string());
    }
    std::sort(folders.begin(), folders.end());
    // The index grows only for folders that hold a skin.ini, so it has no gaps: of folders a, b
    // and c with none in b, a gets 0 and c gets 1.
    int index = 0;
    for (const std::string& folder : folders) {
        const std::string ini = plat::ResolveNoCase(plat::JoinPath(root, folder + "/" + kSkinIni));
        if (IsFile(ini))
            m_skins[index++] = ini;
    }
}

// Changes the path and the saved choice but does not load the skin into the engine. Without a game
// INI path the choice lives only in this object.
void CGameSkinManager::SetSkinPath(const std::string& path)
{
    m_current = path;
    if (!m_gameIni.empty())
        WritePrivateProfileString("SKIN", "Path", path, m_gameIni);
}

BOOL CGameSkinManager::HasSkin() const
{
    return m_current.empty() ? FALSE : TRUE;
}

BOOL CGameSkinManager::IsCurrentSkin(const std::string& path) const
{
    return EqualNoCase(path, m_current) ? TRUE : FALSE;
}

// Gives -1 when the current skin.ini is not in the table, as for a skin kept outside the skins
// folder.
int CGameSkinManager::GetCurrentSkinIndex() const
{
    for (const auto& [index, path] : m_skins) {
        if (IsCurrentSkin(path))
            return index;
    }
    return -1;
}

void CGameSkinManager::FillSkinMenu(COwnerDrawMenu& menu) const
{
    // Only 64 skins have a command the frame takes.
    UINT position = 0;
    for (const auto& [index, path] : m_skins) {
        // The map runs in rising index order, so the first index of 64 ends the list; the last
        // command used is 20001 + 63 = 20064.
        if (index >= kMaxMenuSkins)
            break;
        const UINT checked = IsCurrentSkin(path) ? MF_CHECKED : MF_UNCHECKED;
        menu.InsertMenu(position++, MF_BYPOSITION | MF_STRING | checked,
                        static_cast<UINT_PTR>(ID_SKIN_FIRST + index), GetSkinName(path));
    }
    if (position > 0)
        menu.InsertMenu(position, MF_BYPOSITION | MF_SEPARATOR, 0, "");
    // Removed by command because the insertions above have moved its position.
    menu.RemoveMenu(kStoredMoreItem, MF_BYCOMMAND);
    menu.AppendMenuW(MF_STRING, ID_SKIN_MORE, QString::fromUtf8("更多皮肤..."));
}

int CGameSkinManager::ShowSkinMenu(int x, int y, plat::WindowHandle owner)
{
    // The menu is built afresh for each showing, so its check mark follows the current skin.
    COwnerDrawMenu menu;
    if (!menu.LoadMenu(ctl::IDR_SKIN_MENU))
        return 0;
    COwnerDrawMenu* skins = menu.GetSubMenu(0);
    if (skins == nullptr)
        return 0;
    FillSkinMenu(*skins);
    // TPM_RETURNCMD makes the choice the return value, so the caller has to carry it out.
    return skins->TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTALIGN, x, y, owner);
}

POINT CGameSkinManager::SkinMenuPoint(const RECT& frame, int screenWidth, WPARAM offset)
{
    // The offset is narrowed to 32 signed bits so that a negative one survives the unsigned
    // WPARAM: 0xFFFFFFF6 is -10, and a frame top of 100 gives y = 90.
    return POINT{std::min(screenWidth, frame.right),
                 frame.top + static_cast<int>(static_cast<std::int32_t>(offset))};
}

std::string CGameSkinManager::GetSkinPath() const
{
    return m_current;
}

std::string CGameSkinManager::GetSkinFolder() const
{
    return FolderOf(m_current);
}

std::string CGameSkinManager::GetJpgResourcePath(const std::string& key) const
{
    return SkinFile(GetSkinFolder(), ReadSkinString("JPGResource", key));
}

std::string CGameSkinManager::GetBitmapResourcePath(const std::string& key) const
{
    return SkinFile(GetSkinFolder(), ReadSkinString("BitmapResource", key));
}

std::string CGameSkinManager::GetSkinName(const std::string& skinIni) const
{
    // Converted once, to GBK like the names read from the files, so callers get one encoding
    // either way.
    static const std::string kDefaultName = plat::Utf8ToGbk("方案");
    return std::string(
        plat::CutGbk(GetPrivateProfileString("SKIN", "Name", kDefaultName, skinIni), kMaxName));
}

QImage CGameSkinManager::LoadSkinIcon(const std::string& skinIni) const
{
    const std::string icon = plat::ResolveNoCase(FolderOf(skinIni) + "skin.ico");
    if (!IsFile(icon))
        return {};
    QImageReader reader(QString::fromStdString(icon), "ico");
    return reader.read();
}

COLORREF CGameSkinManager::GetColor(const std::string& section, const std::string& key,
                                    COLORREF fallback) const
{
    return fw::ParseColor(ReadSkinString(section, key), fallback);
}

int CGameSkinManager::GetDlgBarBkLeftWidth() const
{
    return ReadSkinInt("BitmapResource", "DlgBarBKLeftWidth", 0);
}

int CGameSkinManager::GetAdvertLeft() const
{
    return ReadSkinInt("DLGBAR", "AdvertLeft", 3);
}

int CGameSkinManager::GetAdvertTop() const
{
    return ReadSkinInt("DLGBAR", "AdvertTop", 3);
}

int CGameSkinManager::GetButtonWidth() const
{
    return ReadSkinInt("DLGBAR", "BTNWidth", 0);
}

int CGameSkinManager::GetButtonHeight() const
{
    return ReadSkinInt("DLGBAR", "BTNHeight", 0);
}

int CGameSkinManager::GetSplitterVerWidth() const
{
    return ReadSkinInt("SPLITTER", "VerWidth", 8);
}

int CGameSkinManager::GetSplitterHorHeight() const
{
    return ReadSkinInt("SPLITTER", "HorHeight", 6);
}

void CGameSkinManager::GetFrameColors(std::array<COLORREF, 4>& colours) const
{
    const COLORREF leftOut = GetColor("FRAMECOLOR", "LeftOut", 8421504);
    const COLORREF leftIn = GetColor("FRAMECOLOR", "LeftIn", 0);
    const COLORREF rightIn = GetColor("FRAMECOLOR", "RightIn", 13160660);
    const COLORREF rightOut = GetColor("FRAMECOLOR", "RightOut", 16777215);
    // The array starts with the inner left colour, unlike the reading order above; callers depend
    // on these positions. The RightIn default 13160660 is 0xC8D0D4, which as a COLORREF is red
    // 212, green 208, blue 200.
    colours = {leftIn, leftOut, rightIn, rightOut};
}

std::string CGameSkinManager::GetSkinAt(int index) const
{
    // A lookup with find leaves the table unchanged for an unknown index.
    const auto it = m_skins.find(index);
    return it != m_skins.end() ? it->second : std::string();
}

std::string CGameSkinManager::ReadSkinString(const std::string& section,
                                             const std::string& key) const
{
    if (!HasSkin())
        return {};
    // The value is cut to 257 bytes before the blanks are trimmed, so leading blanks count towards
    // the limit.
    return Trimmed(
        std::string(plat::CutGbk(GetPrivateProfileString(section, key, "", m_current), kMaxValue)));
}

int CGameSkinManager::ReadSkinInt(const std::string& section, const std::string& key,
                                  int fallback) const
{
    // Without a skin there is no file to ask, so the fallback is returned directly; a missing key
    // gives the same number.
    return HasSkin() ? GetPrivateProfileInt(section, key, fallback, m_current) : fallback;
}
