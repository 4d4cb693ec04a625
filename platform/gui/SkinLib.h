#pragma once

#include <string>
#include <string_view>

#include <QImage>

#include "platform/core/WindowHandle.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Dc.h"
#include "platform/gui/GdiTypes.h"

// Our skin engine, in place of the outside skin library: it reads a skin folder (the folder of
// a skin.ini) and gives the program the skin's bitmaps by name and its colours. Without a loaded
// skin every call still works and gives the defaults (null bitmaps, default colours). UI thread.
//
// skin.ini as this engine reads it, beside the keys the skin manager reads itself:
//   [BitmapResource] <name>=<file>    a named bitmap; without the key, <name>.bmp or <name>.png
//   [BitmapResource] DialogBK=<file>  tiled behind dialogs that asked for the skin's erase
//   [SkinColors] Color<n>=r g b       colour n; Color2 is the dialog background

// Loads the skin, reading its skin.ini once (flags are passed through and not used). 1 when the
// skin.ini exists and is at most 1 MiB, else 0 (the program then runs unskinned).
int SkinLoad(std::string_view skinIni, int flags);
// Switches to another skin and redraws every window of the program. Same result as SkinLoad.
int SkinSwitch(std::string_view skinIni, int flags);
// Releases the skin; the defaults apply again.
void SkinUnload();
// The main frame asks to be skinned; our frames draw their own parts, so this only records it.
void SkinAttachFrame(plat::WindowHandle frame, int flags);
// The skin's colour of an index: index 2 is the dialog background (RGB(240, 240, 240) without
// a skin or key); other missing indexes give the system's light grey face colour too.
COLORREF SkinGetColor(int index);
// A control is about to be hidden: the engine forgets it.
void SkinBeforeHide(plat::WindowHandle control);
// A control draws itself; the engine leaves it alone. Returns 1.
int SkinExcludeWindow(plat::WindowHandle control, int flags);

// The skin's bitmap of that name (a copy the caller owns), null when the skin has none.
plat::Bitmap skinppGetBitmapRes(const char* name);
// The window's whole picture, kept as its skinned background (children that draw transparently
// show it through SkinBackgroundOf). The window's own back buffer is shown as it stands then.
void skinppSetBackgroundDC(plat::WindowHandle window, const plat::Dc& dc);
// The dialog's background is erased in the skin (flag 1) or not (0).
void skinppSetDialogEraseBkgnd(plat::WindowHandle dialog, int flag);

namespace plat
{

bool SkinLoaded();
// The skin folder with a trailing '/', "" without a skin.
std::string SkinFolder();
// The picture set by skinppSetBackgroundDC; null image when none.
QImage SkinBackgroundOf(WindowHandle window);
bool SkinErasesDialog(WindowHandle dialog);
// Fills a rectangle the way the skin erases a dialog: its DialogBK tiled, else colour 2.
void SkinEraseDialog(Dc& dc, const RECT& rect);

} // namespace plat
