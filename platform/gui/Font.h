#pragma once

#include <string>
#include <string_view>

#include <QFont>
#include <QFontMetrics>

#include "platform/gui/GdiTypes.h"

namespace plat
{

// The system's description of a font, as its code fills it in. The face name is UTF-8.
struct LogFont {
    int height = 0;     // < 0: character height in pixels; > 0: cell height; 0: the default 12 px
    int width = 0;      // average width; 0 = the face's own
    int escapement = 0; // tenths of a degree, counter-clockwise; rotates the whole line
    int weight = 400;   // 100..900; 0 = 400
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int charset = 1; // 134 = GB2312
    int outPrecision = 0;
    int clipPrecision = 0;
    int quality = 0;
    int pitchAndFamily = 0;
    std::string faceName;
};

inline constexpr int kCharsetGb2312 = 134;

// The stock DEFAULT_GUI_FONT of a Chinese desktop: "宋体", 12 px, normal weight, GB2312.
LogFont DefaultGuiFont();

// The installed family that stands for a face the system names: the Song faces (宋体, 新宋体,
// SimSun, ...) and other CJK sans faces map to WenQuanYi Micro Hei, the Kai faces (楷体,
// 楷体_GB2312, KaiTi, ...) to AR PL UKai; every other name keeps its name and falls back to Micro
// Hei for characters it lacks.
QString MapFaceName(std::string_view face);

// A font made from a description; it never changes after construction.
class Font
{
public:
    Font();
    explicit Font(const LogFont& desc);

    const LogFont& Desc() const { return m_desc; }
    const QFont& QtFont() const { return m_font; }
    int Escapement() const { return m_desc.escapement; }

    // The extent of a line of text as the system measures it: the advance width and the cell
    // height (ascent + descent), whatever the escapement.
    SIZE TextExtent(std::string_view utf8) const;
    int Ascent() const;

private:
    LogFont m_desc;
    QFont m_font;
};

} // namespace plat
