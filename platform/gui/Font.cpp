/*
 * Turns a LogFont into a QFont once, in the constructor, and answers measurements from it. The
 * face name goes through MapFaceName, and the height and width are converted to Qt's pixel size
 * and stretch by measuring the font itself. The escapement is not put into the QFont: it stays in
 * the description, so extents are those of the unrotated line.
 */
#include "platform/gui/Font.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <QFontMetricsF>
#include <QStringList>

namespace plat
{
namespace
{

constexpr char kSongFamily[] = "WenQuanYi Micro Hei";
constexpr char kKaiFamily[] = "AR PL UKai CN";
constexpr int kDefaultPixelHeight = 12;

constexpr std::array<std::string_view, 9> kSongFaces = {
    "宋体", "新宋体", "SimSun", "NSimSun", "宋体-18030", "黑体", "SimHei", "微软雅黑", "MS Song"};
constexpr std::array<std::string_view, 6> kKaiFaces = {"楷体",         "楷体_GB2312", "KaiTi",
                                                       "KaiTi_GB2312", "华文楷体",    "STKaiti"};

// Only A to Z are folded; the bytes of a multi-byte UTF-8 character lie outside that range, so
// Chinese names must match exactly.
bool SameAscii(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// Pixel size whose ascent + descent comes closest to a cell height.
int PixelSizeForCell(const QFont& base, int cell)
{
    QFont probe(base);
    probe.setPixelSize(100);
    const qreal cell100 = QFontMetricsF(probe).height();
    if (cell100 <= 0)
        return cell;
    return std::max(1, static_cast<int>(std::lround(cell * 100.0 / cell100)));
}

} // namespace

LogFont DefaultGuiFont()
{
    LogFont f;
    f.height = -kDefaultPixelHeight;
    f.weight = 400;
    f.charset = kCharsetGb2312;
    f.faceName = "宋体";
    return f;
}

QString MapFaceName(std::string_view face)
{
    for (auto song : kSongFaces)
        if (SameAscii(face, song))
            return QString::fromLatin1(kSongFamily);
    for (auto kai : kKaiFaces)
        if (SameAscii(face, kai))
            return QString::fromLatin1(kKaiFamily);
    // An empty name would otherwise reach Qt as an empty family.
    if (face.empty())
        return QString::fromLatin1(kSongFamily);
    return QString::fromUtf8(face.data(), static_cast<qsizetype>(face.size()));
}

Font::Font()
    : Font(DefaultGuiFont())
{
}

Font::Font(const LogFont& desc)
    : m_desc(desc)
{
    // Family, weight and style come before the size, because PixelSizeForCell measures a copy of
    // the font as set so far.
    const QString family = MapFaceName(desc.faceName);
    QStringList families;
    families << family << QString::fromLatin1(kSongFamily);
    m_font.setFamilies(families);
    m_font.setWeight(
        static_cast<QFont::Weight>(std::clamp(desc.weight == 0 ? 400 : desc.weight, 100, 900)));
    m_font.setItalic(desc.italic);
    m_font.setUnderline(desc.underline);
    m_font.setStrikeOut(desc.strikeOut);
    m_font.setKerning(false);
    m_font.setHintingPreference(QFont::PreferFullHinting);
    if (desc.height < 0)
        m_font.setPixelSize(-desc.height);
    else if (desc.height > 0)
        m_font.setPixelSize(PixelSizeForCell(m_font, desc.height));
    else
        m_font.setPixelSize(kDefaultPixelHeight);
    // Needs the final pixel size, since the average width is measured at it. Asking for 6 where
    // the face averages 8 gives a stretch of 75 percent; the clamp keeps to Qt's range of 1 to
    // 4000.
    if (desc.width > 0) {
        // Stretch so the face's average character width becomes the asked width.
        const qreal avg = QFontMetricsF(m_font).averageCharWidth();
        if (avg > 0)
            m_font.setStretch(std::clamp(static_cast<int>(desc.width * 100 / avg), 1, 4000));
    }
}

// The height does not depend on the text, so an empty string gives width 0 and a full line height.
SIZE Font::TextExtent(std::string_view utf8) const
{
    const QFontMetrics fm(m_font);
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    return SIZE{fm.horizontalAdvance(text), fm.height()};
}

int Font::Ascent() const
{
    return QFontMetrics(m_font).ascent();
}

} // namespace plat

// Fontconfig and ALSA keep the caches they build until the process ends; the leak checker of the
// sanitizer builds would report them in every program that draws text or looks for a sound card.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libasound.so\n";
}
