// Draws the default skin ("skins/skin1"): its skin.ini, its icon, the named bitmaps the skin
// engine hands out and the files the table reads from the folder directly. Magenta (255, 0, 255)
// is the key of the table's overlays, plates and result picture, black that of the seat headers
// and the pig and sheep marks, white that of the exposure bar.
//
//   skin_art <output folder>

#include <cmath>
#include <cstdio>
#include <string>

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace
{

const QColor kMagenta(255, 0, 255);
const QColor kGold(240, 200, 80);
const QColor kFelt(0, 92, 46);
const QColor kPanel(173, 195, 141); // the side panel's background, under the seat headers
const QString kHei = QStringLiteral("WenQuanYi Micro Hei");
const QString kKai = QStringLiteral("AR PL UKai CN");

std::string g_out;

bool Save(const QImage& image, const char* name)
{
    const QString path = QString::fromStdString(g_out + "/" + name);
    const QString suffix = QString::fromLatin1(name).section(u'.', -1).toUpper();
    return image.save(path, suffix.toLatin1().constData());
}

QImage Canvas(int w, int h, const QColor& fill, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(w, h, format);
    image.fill(fill);
    return image;
}

QImage Clear(int w, int h)
{
    return Canvas(w, h, Qt::transparent, QImage::Format_ARGB32);
}

// A keyed picture from one drawn with antialiasing on a clear canvas: pixels that are mostly
// shape are composed over the colour the picture stands on, all others become the key. Edges so
// blend into their place instead of into the key, and the key appears only outside the shape.
QImage Keyed(const QImage& drawn, const QColor& key, const QColor& backdrop)
{
    QImage out(drawn.size(), QImage::Format_RGB32);
    const QRgb k = key.rgb();
    const QRgb under = backdrop.rgb();
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb p = drawn.pixel(x, y);
            const int a = qAlpha(p);
            if (a < 128) {
                out.setPixel(x, y, k);
                continue;
            }
            const auto mix = [a](int top, int bottom) {
                return (top * a + bottom * (255 - a)) / 255;
            };
            QRgb c = qRgb(mix(qRed(p), qRed(under)), mix(qGreen(p), qGreen(under)),
                          mix(qBlue(p), qBlue(under)));
            if (c == k)
                c ^= 0x010101; // one step off the key, never a hole
            out.setPixel(x, y, c);
        }
    return out;
}

QFont Font(const QString& family, int px, bool bold = false)
{
    QFont f(family);
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

// A rounded label on the key colour: the overlays of the table.
QImage Banner(int w, int h, const QColor& fill, const QString& text, int px)
{
    QImage image = Clear(w, h);
    QPainter g(&image);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(kGold, 2));
    g.setBrush(fill);
    g.drawRoundedRect(QRectF(1, 1, w - 2, h - 2), h / 3.0, h / 3.0);
    g.setFont(Font(kHei, px, true));
    g.setPen(Qt::white);
    g.drawText(QRect(0, 0, w, h), Qt::AlignCenter, text);
    g.end();
    return Keyed(image, kMagenta, kFelt);
}

// The felt: a fine two-tone weave that tiles without seams.
QImage TableCloth()
{
    QImage image = Canvas(32, 32, kFelt);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const int v = ((x * 7 + y * 13) % 11) - 5 + (((x + y) % 4) == 0 ? 4 : 0);
            image.setPixel(x, y, qRgb(0, 92 + v, 46 + v / 2));
        }
    return image;
}

QImage Wood(int w, int h, bool vertical)
{
    QImage image = Canvas(w, h, QColor(96, 62, 30));
    QPainter g(&image);
    QLinearGradient shade(0, 0, vertical ? w : 0, vertical ? 0 : h);
    shade.setColorAt(0, QColor(130, 86, 44));
    shade.setColorAt(0.5, QColor(104, 68, 34));
    shade.setColorAt(1, QColor(70, 44, 20));
    g.fillRect(image.rect(), shade);
    return image;
}

// A seat plate: wood with a gold rim on the key colour; marked plates glow.
QImage Plate(int w, int h, bool marked)
{
    QImage image = Clear(w, h);
    QPainter g(&image);
    g.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, w > h ? 0 : w, w > h ? h : 0);
    fill.setColorAt(0, marked ? QColor(170, 40, 40) : QColor(120, 78, 38));
    fill.setColorAt(1, marked ? QColor(110, 20, 20) : QColor(72, 46, 22));
    g.setBrush(fill);
    g.setPen(QPen(marked ? QColor(255, 220, 120) : kGold, 1.5));
    g.drawRoundedRect(QRectF(1, 1, w - 2, h - 2), 6, 6);
    g.end();
    return Keyed(image, kMagenta, kFelt);
}

// A seat header of the side panel on black (its key).
QImage Header(int seat, bool lit)
{
    static const char* names[] = {"\u897f", "\u5317", "\u4e1c", "\u5357"}; // 西 北 东 南
    QImage image = Clear(50, 20);
    QPainter g(&image);
    g.setRenderHint(QPainter::Antialiasing);
    g.setBrush(lit ? QColor(200, 60, 40) : QColor(40, 110, 70));
    g.setPen(QPen(lit ? QColor(255, 210, 120) : QColor(150, 210, 170), 1));
    g.drawRoundedRect(QRectF(1.5, 1.5, 47, 17), 5, 5);
    g.setFont(Font(kHei, 13, true));
    g.setPen(Qt::white);
    g.drawText(QRect(0, 0, 50, 20), Qt::AlignCenter, QString::fromUtf8(names[seat]));
    g.end();
    return Keyed(image, Qt::black, kPanel);
}

// A round mark on black: the pig (queen of spades) and the sheep (jack of diamonds).
QImage Mark(const QColor& colour, const QString& text)
{
    QImage image = Clear(24, 24);
    QPainter g(&image);
    g.setRenderHint(QPainter::Antialiasing);
    g.setBrush(colour);
    g.setPen(QPen(Qt::white, 1.5));
    g.drawEllipse(QRectF(2, 2, 20, 20));
    g.setFont(Font(kHei, 12, true));
    g.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, text);
    g.end();
    return Keyed(image, Qt::black, kFelt);
}

// The exposure marks: a small card chip with rank and suit, transparent around.
QImage Chip(const QString& rank, const QString& suit, bool red)
{
    QImage image(26, 20, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter g(&image);
    g.setRenderHint(QPainter::Antialiasing);
    g.setBrush(QColor(255, 250, 235));
    g.setPen(QPen(kGold, 1.5));
    g.drawRoundedRect(QRectF(1, 1, 24, 18), 4, 4);
    g.setFont(Font(QStringLiteral("DejaVu Sans"), 11, true));
    g.setPen(red ? QColor(200, 20, 30) : QColor(20, 20, 20));
    g.drawText(QRect(0, 0, 26, 20), Qt::AlignCenter, rank + suit);
    return image;
}

QImage Badge(const QString& text, const QColor& colour)
{
    QImage image(70, 55, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter g(&image);
    g.setRenderHint(QPainter::Antialiasing);
    QRadialGradient glow(35, 27, 34);
    glow.setColorAt(0, colour.lighter(140));
    glow.setColorAt(1, colour);
    g.setBrush(glow);
    g.setPen(QPen(kGold, 2));
    g.drawEllipse(QRectF(6, 2, 58, 51));
    g.setFont(Font(kKai, 20, true));
    g.setPen(Qt::white);
    g.drawText(QRect(0, 0, 70, 55), Qt::AlignCenter, text);
    return image;
}

QImage Logo()
{
    QImage image(390, 375, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter g(&image);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(255, 255, 255, 40), 6));
    g.setBrush(QColor(255, 255, 255, 14));
    g.drawEllipse(QRectF(45, 40, 300, 300));
    g.setFont(Font(QStringLiteral("DejaVu Serif"), 64, true));
    g.setPen(QColor(255, 255, 255, 46));
    g.drawText(QRect(0, 0, 390, 375), Qt::AlignCenter, QStringLiteral("RUVO"));
    return image;
}

QImage ResultBack()
{
    QImage image = Clear(250, 235);
    QPainter g(&image);
    g.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, 235);
    fill.setColorAt(0, QColor(40, 80, 50));
    fill.setColorAt(1, QColor(20, 50, 30));
    g.setBrush(fill);
    g.setPen(QPen(kGold, 3));
    g.drawRoundedRect(QRectF(2, 2, 246, 231), 14, 14);
    g.setFont(Font(kKai, 20, true));
    g.setPen(kGold);
    g.drawText(QRect(0, 10, 250, 32), Qt::AlignCenter, QStringLiteral("本局结算"));
    g.setPen(QPen(QColor(240, 200, 80, 120), 1));
    g.drawLine(20, 46, 230, 46);
    g.drawLine(20, 94, 230, 94); // the badge band (y 50-94) is left out when there is no badge
    g.end();
    return Keyed(image, kMagenta, kFelt);
}

QImage ExposeBar()
{
    QImage image = Clear(178, 30);
    QPainter g(&image);
    g.setRenderHint(QPainter::Antialiasing);
    g.setBrush(QColor(66, 44, 22));
    g.setPen(QPen(kGold, 1.5));
    g.drawRoundedRect(QRectF(1, 1, 176, 28), 8, 8);
    // One face per button (32 x 24 at y 3): the four special cards, then "none of them".
    struct Face {
        const char* text;
        QColor colour;
    };
    const Face faces[] = {{"Q♠", QColor(20, 20, 20)},
                          {"J♦", QColor(200, 20, 30)},
                          {"10♣", QColor(20, 20, 20)},
                          {"A♥", QColor(200, 20, 30)},
                          {"不亮", QColor(60, 40, 20)}};
    for (int i = 0; i < 5; ++i) {
        const QRectF cell(7 + 33 * i + 1.5, 4.5, 29, 21);
        g.setBrush(i < 4 ? QColor(255, 250, 235) : kGold);
        g.setPen(QPen(kGold, 1));
        g.drawRoundedRect(cell, 3, 3);
        g.setFont(Font(i < 4 ? QStringLiteral("DejaVu Sans") : kHei, i < 4 ? 11 : 12, true));
        g.setPen(faces[i].colour);
        g.drawText(cell, Qt::AlignCenter, QString::fromUtf8(faces[i].text));
    }
    g.end();
    return Keyed(image, Qt::white, kFelt);
}

// The skin menu's icon: a card on the felt.
QImage SkinIcon()
{
    QImage image = Clear(16, 16);
    QPainter g(&image);
    g.setRenderHint(QPainter::Antialiasing);
    g.setBrush(kFelt);
    g.setPen(Qt::NoPen);
    g.drawRoundedRect(QRectF(0, 0, 16, 16), 3, 3);
    g.setBrush(QColor(255, 250, 235));
    g.setPen(QPen(kGold, 1));
    g.drawRoundedRect(QRectF(4.5, 2.5, 8, 11), 1.5, 1.5);
    g.setPen(QColor(200, 20, 30));
    g.setFont(Font(QStringLiteral("DejaVu Sans"), 8, true));
    g.drawText(QRect(4, 2, 9, 12), Qt::AlignCenter, QStringLiteral("♥"));
    return image;
}

QImage WaitBack()
{
    // The wait window: 207 x 45 dialog units, about 311 x 73 px.
    QImage image = Canvas(311, 73, QColor(232, 240, 228));
    QPainter g(&image);
    QLinearGradient fill(0, 0, 0, 73);
    fill.setColorAt(0, QColor(246, 250, 242));
    fill.setColorAt(1, QColor(210, 226, 204));
    g.fillRect(image.rect(), fill);
    g.setPen(QColor(90, 130, 90));
    g.drawRect(0, 0, 310, 72);
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: skin_art <output folder>\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    g_out = argv[1];
    bool ok = true;
    ok &= Save(TableCloth(), "TableCloth.bmp");
    ok &= Save(Wood(8, 32, true), "SplitterVerBK.bmp");
    ok &= Save(Wood(32, 6, false), "SplitterHorBK.bmp");
    ok &= Save(Wood(32, 32, false), "OperateBK.bmp");
    ok &= Save(Canvas(16, 16, QColor(96, 62, 30)), "CornerRightTop.bmp");
    ok &= Save(Canvas(16, 16, QColor(226, 236, 214)), "DialogBK.bmp");
    ok &= Save(WaitBack(), "CommDlgBK.bmp");
    for (int i = 0; i < 4; ++i) {
        ok &= Save(Header(i, false), ("TopPan" + std::to_string(i) + ".bmp").c_str());
        ok &= Save(Header(i, true),
                   ("TopPan" + std::to_string(i) + std::to_string(i) + ".bmp").c_str());
    }
    ok &= Save(Mark(QColor(30, 30, 30), QStringLiteral("猪")), "Pig.bmp");
    ok &= Save(Mark(QColor(200, 40, 40), QStringLiteral("羊")), "Sheep.bmp");
    ok &= Save(Plate(24, 229, false), "shuxian.bmp");
    ok &= Save(Plate(24, 229, true), "shuzhuang.bmp");
    ok &= Save(Plate(229, 24, false), "hengxian.bmp");
    ok &= Save(Plate(229, 24, true), "hengzhuang.bmp");
    ok &= Save(Banner(86, 39, QColor(40, 140, 60), QStringLiteral("准备"), 20), "ready.bmp");
    ok &= Save(Banner(250, 35, QColor(150, 30, 30), QStringLiteral("托管中，点击桌面取消"), 16),
               "tg.bmp");
    ok &= Save(Banner(278, 23, QColor(160, 90, 0), QStringLiteral("所选的牌不符合出牌规则"), 14),
               "cannotthrow.bmp");
    ok &= Save(Banner(260, 45, QColor(30, 70, 130), QStringLiteral("请等待其他玩家亮牌..."), 17),
               "wait.bmp");
    ok &= Save(ResultBack(), "result.bmp");
    ok &= Save(Logo(), "logo.png");
    ok &= Save(Chip(QStringLiteral("Q"), QStringLiteral("♠"), false), "cardq.png");
    ok &= Save(Chip(QStringLiteral("J"), QStringLiteral("♦"), true), "cardj.png");
    ok &= Save(Chip(QStringLiteral("10"), QStringLiteral("♣"), false), "card10.png");
    ok &= Save(Chip(QStringLiteral("A"), QStringLiteral("♥"), true), "carda.png");
    ok &= Save(ExposeBar(), "liangpai.png");
    ok &= Save(Badge(QStringLiteral("满贯"), QColor(180, 120, 0)), "manguan.png");
    ok &= Save(Badge(QStringLiteral("满红"), QColor(190, 30, 40)), "manhong.png");
    ok &= Save(SkinIcon(), "skin.ico");

    // skin.ini is GBK, as every INI file of the system; only its name is not ASCII.
    FILE* ini = std::fopen((g_out + "/skin.ini").c_str(), "wb");
    if (!ini)
        return 1;
    std::fputs("[SKIN]\r\nName=\xBE\xAD\xB5\xE4\xC2\xCC\r\n" // 经典绿
               "[DLGBAR]\r\nAdvertLeft=3\r\nAdvertTop=3\r\nBTNWidth=60\r\nBTNHeight=24\r\n"
               "[SPLITTER]\r\nVerWidth=8\r\nHorHeight=6\r\n"
               "[FRAMECOLOR]\r\nLeftIn=0 0 0\r\nLeftOut=128 128 128\r\n"
               "RightIn=212 208 200\r\nRightOut=255 255 255\r\n"
               "[CommColors]\r\nWaitBarfg=46 70 26\r\nWaitBarbg=115 148 66\r\n"
               "TableColor=0 64 0\r\n"
               "[SkinColors]\r\nColor2=226 236 214\r\n"
               "[BitmapResource]\r\nCommDlgBK=CommDlgBK.bmp\r\nDlgBarBKLeftWidth=0\r\n",
               ini);
    for (const char* name : {"TableCloth", "SplitterVerBK", "SplitterHorBK", "OperateBK",
                             "CornerRightTop", "DialogBK", "Pig", "Sheep"})
        std::fprintf(ini, "%s=%s.bmp\r\n", name, name);
    for (int i = 0; i < 4; ++i)
        std::fprintf(ini, "TopPan%d=TopPan%d.bmp\r\nTopPan%d%d=TopPan%d%d.bmp\r\n", i, i, i, i, i,
                     i);
    ok &= std::fclose(ini) == 0;
    return ok ? 0 : 1;
}
