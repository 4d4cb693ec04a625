/*
 * Keeps one process-wide skin, read from a skin.ini and the folder it stands in, and answers
 * colour, bitmap and background questions from it. Loading drops the previous skin, then stores
 * the ini text and folder; an empty ini path means no skin, and lookups then give the default
 * colour or a null bitmap. Alongside the skin, windows are registered by handle with a background
 * picture or an erase flag, and these registrations outlive a change of skin. Dialog erasing joins
 * the two: it tiles a bitmap of the skin that is read on first use and kept until the skin is
 * unloaded.
 */
#include "platform/gui/SkinLib.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>

#include "platform/core/Paths.h"
#include "platform/core/Profile.h"
#include "platform/gui/Blit.h"
#include "platform/gui/Wnd.h"

namespace
{

constexpr COLORREF kFaceColour = RGB(240, 240, 240);
constexpr std::size_t kMaxValue = 259;

// A skin.ini is a few hundred bytes; anything far larger is no skin of ours.
constexpr std::uintmax_t kMaxIniBytes = 1 << 20;

struct SkinState {
    std::string ini;     // "" = no skin
    std::string iniText; // read once at load: every paint asks for colours
    std::string folder;  // with '/'
    std::map<plat::WindowHandle, QImage> backgrounds;
    std::set<plat::WindowHandle> ownBackgrounds; // the window's back buffer, read where it stands
    std::set<plat::WindowHandle> erasedDialogs;
    std::set<plat::WindowHandle> excluded;
    plat::WindowHandle frame = 0;
    plat::Bitmap dialogBackground;
    bool dialogBackgroundRead = false;
};

SkinState& State()
{
    static SkinState state;
    return state;
}

// Strips spaces and tabs only. For "  ab " first is 2 and the last kept index 3, so the length is
// 3 - 2 + 1 = 2.
std::string Trim(std::string s)
{
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

std::string ReadValue(std::string_view section, std::string_view key)
{
    if (State().ini.empty())
        return {};
    std::string v = Trim(GetProfileStringFromText(section, key, "", State().iniText));
    if (v.size() > kMaxValue)
        v.resize(kMaxValue);
    return v;
}

// "r g b" with decimal numbers, each cut to 8 bits; one number serves all three.
std::optional<COLORREF> ParseRgb(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    // "10 20" gives (10, 20, 20): the last number found fills the channels after it. "300" gives
    // 44 in all three, as 300 & 0xFF is 44.
    int c[3] = {0, 0, 0};
    const char* p = text.c_str();
    for (int i = 0; i < 3; ++i) {
        c[i] = std::atoi(p);
        const char* blank = std::strchr(p, ' ');
        if (!blank) {
            for (int j = i + 1; j < 3; ++j)
                c[j] = c[i];
            break;
        }
        p = blank + 1;
        while (*p == ' ')
            ++p;
    }
    return RGB(c[0] & 0xFF, c[1] & 0xFF, c[2] & 0xFF);
}

// A file of the skin folder; names that leave the folder are refused.
plat::Bitmap LoadSkinFile(const std::string& name)
{
    if (name.empty() || name.find("..") != std::string::npos || name.front() == '/' ||
        name.front() == '\\')
        return plat::Bitmap();
    return plat::LoadBitmapFile(plat::JoinPath(State().folder, name));
}

int Load(std::string_view skinIni)
{
    // The old skin goes before the new path is checked, so a failed load leaves no skin at all.
    SkinUnload();
    const std::string path = plat::ResolveNoCase(skinIni);
    std::error_code ec;
    // On an error file_size returns the largest uintmax_t, so the size test refuses that file too.
    if (path.empty() || !std::filesystem::is_regular_file(path, ec) ||
        std::filesystem::file_size(path, ec) > kMaxIniBytes || ec)
        return 0;
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened has its fail bit set without eof and ends here, before any
    // state is filled.
    if (!in && !in.eof())
        return 0;
    SkinState& s = State();
    s.ini = path;
    s.iniText = std::move(text);
    s.folder = std::filesystem::path(path).parent_path().string() + "/";
    return 1;
}

} // namespace

int SkinLoad(std::string_view skinIni, int)
{
    return Load(skinIni);
}

int SkinSwitch(std::string_view skinIni, int)
{
    const int r = Load(skinIni);
    // Redraws after a failed load too, since the previous skin is already gone by then.
    plat::RedrawAllWindows();
    return r;
}

void SkinUnload()
{
    SkinState& s = State();
    s.ini.clear();
    s.iniText.clear();
    s.folder.clear();
    s.dialogBackground = plat::Bitmap();
    s.dialogBackgroundRead = false;
}

void SkinAttachFrame(plat::WindowHandle frame, int)
{
    State().frame = frame;
}

COLORREF SkinGetColor(int index)
{
    const std::string key = "Color" + std::to_string(index);
    // Index 2 reads the key Color2. A missing or empty value gives the face colour, but text
    // without a number parses as 0 and gives black.
    return ParseRgb(ReadValue("SkinColors", key)).value_or(kFaceColour);
}

void SkinBeforeHide(plat::WindowHandle control)
{
    State().backgrounds.erase(control);
    State().ownBackgrounds.erase(control);
    State().excluded.erase(control);
}

int SkinExcludeWindow(plat::WindowHandle control, int)
{
    State().excluded.insert(control);
    return 1;
}

plat::Bitmap skinppGetBitmapRes(const char* name)
{
    if (!name || !*name || State().ini.empty())
        return plat::Bitmap();
    // An entry in the ini decides alone: if its file does not load, the null bitmap is returned
    // and the name itself is not tried with .bmp and .png.
    const std::string file = ReadValue("BitmapResource", name);
    if (!file.empty())
        return LoadSkinFile(file);
    for (const char* ext : {".bmp", ".png"}) {
        plat::Bitmap b = LoadSkinFile(std::string(name) + ext);
        if (!b.IsNull())
            return b;
    }
    return plat::Bitmap();
}

// A window's own back buffer is not kept as a copy: a copy sharing its pixels would make the
// window's next drawing copy the whole picture before it could change a pixel.
void skinppSetBackgroundDC(plat::WindowHandle window, const plat::Dc& dc)
{
    const plat::Wnd* own = plat::Wnd::FromHandle(window);
    if (own && &own->BackBuffer() == &dc.Target()) {
        // A handle is kept in one of the two containers, never both, because SkinBackgroundOf
        // looks at ownBackgrounds first.
        State().backgrounds.erase(window);
        State().ownBackgrounds.insert(window);
        return;
    }
    State().ownBackgrounds.erase(window);
    State().backgrounds[window] = dc.Target();
}

void skinppSetDialogEraseBkgnd(plat::WindowHandle dialog, int flag)
{
    if (flag)
        State().erasedDialogs.insert(dialog);
    else
        State().erasedDialogs.erase(dialog);
}

namespace plat
{

bool SkinLoaded()
{
    return !State().ini.empty();
}
std::string SkinFolder()
{
    return State().folder;
}

QImage SkinBackgroundOf(WindowHandle window)
{
    if (State().ownBackgrounds.contains(window)) {
        const Wnd* own = Wnd::FromHandle(window);
        // The image shares the back buffer's pixels, so holding it while the window draws again
        // forces the full copy that skinppSetBackgroundDC avoids.
        return own ? own->BackBuffer() : QImage();
    }
    const auto it = State().backgrounds.find(window);
    return it == State().backgrounds.end() ? QImage() : it->second;
}

bool SkinErasesDialog(WindowHandle dialog)
{
    return State().erasedDialogs.count(dialog) != 0;
}

void SkinEraseDialog(Dc& dc, const RECT& rect)
{
    SkinState& s = State();
    if (!s.dialogBackgroundRead) {
        s.dialogBackground = skinppGetBitmapRes("DialogBK");
        // Set even when the bitmap is null, so a skin without one is not searched on disk at every
        // erase; SkinUnload clears it for the next skin.
        s.dialogBackgroundRead = true;
    }
    TileBitmap(dc, rect, s.dialogBackground, SkinGetColor(2));
}

} // namespace plat
