// Draws the pictures of the stand-in hall's Share folder: the players' portraits
// (Image/portrait/<id>_0.bmp, 32 x 32 on the portrait mask colour) and the chat faces
// (Image/face/<id>.bmp, 20 x 20 on white) with their tooltips in Image/face/face.ini (GBK).
//
//   hall_art <Share folder>

#include <cstdio>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStringEncoder>

namespace
{

// The portrait's transparent colour, COLORREF 0x808000.
const QColor kPortraitMask(0, 128, 128);
// Sizes kLooks and bounds the loop in main, so a larger count needs a further row of colours.
constexpr int kPortraits = 8; // the hall gives user id mod 8 as the portrait

struct Look {
    QColor skin, hair, shirt;
};

// The row number is the portrait id. Portrait() also gives odd ids long hair, so moving a row by
// one place changes its hairstyle as well as its file.
const Look kLooks[kPortraits] = {
    {QColor(240, 200, 160), QColor(40, 30, 20), QColor(200, 50, 50)},
    {QColor(225, 180, 140), QColor(90, 60, 30), QColor(40, 90, 180)},
    {QColor(250, 215, 185), QColor(20, 20, 20), QColor(60, 150, 70)},
    {QColor(200, 150, 110), QColor(60, 40, 20), QColor(230, 160, 30)},
    {QColor(245, 205, 170), QColor(150, 90, 40), QColor(150, 60, 160)},
    {QColor(230, 190, 150), QColor(30, 30, 40), QColor(90, 90, 90)},
    {QColor(215, 165, 125), QColor(110, 110, 110), QColor(30, 130, 150)},
    {QColor(250, 220, 190), QColor(200, 150, 60), QColor(220, 90, 130)},
};

// Paints from back to front, each shape covering part of the one before. The id indexes kLooks
// unchecked and must lie in 0 to 7.
QImage Portrait(int id)
{
    const Look& look = kLooks[id];
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(kPortraitMask);
    QPainter p(&image);
    // No smoothing: an edge blended into the mask colour would show as a fringe once cut out.
    p.setPen(Qt::NoPen);
    p.setBrush(look.shirt);
    // Reaches to y 35 in a 32-pixel picture, so the shoulders run off the lower edge.
    p.drawRoundedRect(QRect(4, 21, 24, 14), 7, 7);
    // Must come before the face: the ellipse hides the middle of this block and leaves hair at
    // both sides.
    if (id % 2 == 1) { // long hair
        p.setBrush(look.hair);
        p.drawRect(QRect(8, 9, 16, 14));
    }
    p.setBrush(look.skin);
    p.drawEllipse(QRect(9, 5, 14, 16));
    p.setBrush(look.hair);
    // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock, so this is the
    // upper half of the box. Its flat edge falls at y 9, where the long hair starts.
    p.drawChord(QRect(8, 3, 16, 12), 0, 180 * 16);
    p.setBrush(QColor(30, 30, 30));
    p.drawRect(QRect(12, 12, 2, 2));
    p.drawRect(QRect(18, 12, 2, 2));
    p.setPen(QColor(150, 60, 50));
    p.drawLine(14, 17, 17, 17);
    return image;
}

enum class Mouth { Smile, Grin, Flat, Open, Sad, Tongue };
enum class Eyes { Dots, Wink, Closed, Wide, Angry, Shades };

struct Face {
    const char* remark;
    Eyes eyes;
    Mouth mouth;
    QColor cheeks; // invalid: none
};

// The position is the face's number: row i becomes picture i + 1 and key i + 1 in face.ini.
// Inserting a row renumbers those after it, so new faces belong at the end.
const Face kFaces[] = {
    {"微笑", Eyes::Dots, Mouth::Smile, {}},
    {"大笑", Eyes::Closed, Mouth::Grin, {}},
    {"眨眼", Eyes::Wink, Mouth::Smile, {}},
    {"惊讶", Eyes::Wide, Mouth::Open, {}},
    {"难过", Eyes::Dots, Mouth::Sad, {}},
    {"生气", Eyes::Angry, Mouth::Sad, QColor(230, 80, 60)},
    {"得意", Eyes::Shades, Mouth::Smile, {}},
    {"害羞", Eyes::Closed, Mouth::Smile, QColor(240, 130, 150)},
    {"发呆", Eyes::Dots, Mouth::Flat, {}},
    {"调皮", Eyes::Wink, Mouth::Tongue, {}},
    {"睡觉", Eyes::Closed, Mouth::Flat, {}},
    {"再见", Eyes::Dots, Mouth::Grin, QColor(240, 130, 150)},
};

QImage FaceImage(const Face& f)
{
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QColor(160, 110, 0));
    p.setBrush(QColor(255, 210, 40));
    // The one-pixel outline widens the 17-pixel box to 18, leaving a white margin of one pixel all
    // round.
    p.drawEllipse(QRect(1, 1, 17, 17));
    if (f.cheeks.isValid()) {
        p.setPen(Qt::NoPen);
        p.setBrush(f.cheeks);
        p.drawEllipse(QRect(3, 10, 3, 2));
        p.drawEllipse(QRect(14, 10, 3, 2));
    }
    const QColor ink(60, 30, 0);
    p.setPen(ink);
    p.setBrush(ink);
    switch (f.eyes) {
    case Eyes::Dots:
        // Pen and brush share the ink, and the outline adds a pixel each way, so a 1 x 2 box shows
        // as a 2 x 3 dot.
        p.drawRect(QRect(6, 6, 1, 2));
        p.drawRect(QRect(12, 6, 1, 2));
        break;
    case Eyes::Wink:
        p.drawRect(QRect(6, 6, 1, 2));
        p.drawLine(11, 7, 14, 7);
        break;
    case Eyes::Closed:
        p.drawLine(5, 7, 8, 6);
        p.drawLine(11, 6, 14, 7);
        break;
    case Eyes::Wide:
        p.setBrush(Qt::white);
        p.drawEllipse(QRect(5, 5, 3, 4));
        p.drawEllipse(QRect(11, 5, 3, 4));
        break;
    case Eyes::Angry:
        p.drawLine(5, 5, 8, 7);
        p.drawLine(14, 5, 11, 7);
        p.drawPoint(7, 8);
        p.drawPoint(12, 8);
        break;
    case Eyes::Shades:
        p.setBrush(QColor(20, 20, 20));
        p.drawRect(QRect(4, 6, 5, 3));
        p.drawRect(QRect(11, 6, 5, 3));
        p.drawLine(9, 7, 11, 7);
        break;
    }
    // Drops the fill left by the eyes, such as the white of Wide; mouths that need a fill set
    // their own.
    p.setBrush(Qt::NoBrush);
    switch (f.mouth) {
    case Mouth::Smile:
        // From 200 to 340 degrees the arc passes through the bottom of its box, so the corners
        // turn up. Sad runs from 20 to 160, over the top.
        p.drawArc(QRect(6, 8, 8, 6), 200 * 16, 140 * 16);
        break;
    case Mouth::Grin:
        p.setBrush(QColor(160, 40, 30));
        p.drawChord(QRect(5, 9, 10, 7), 180 * 16, 180 * 16);
        break;
    case Mouth::Flat:
        p.drawLine(7, 13, 12, 13);
        break;
    case Mouth::Open:
        p.setBrush(QColor(160, 40, 30));
        p.drawEllipse(QRect(8, 11, 4, 4));
        break;
    case Mouth::Sad:
        p.drawArc(QRect(6, 12, 8, 5), 20 * 16, 140 * 16);
        break;
    case Mouth::Tongue:
        p.drawLine(6, 12, 13, 12);
        p.setBrush(QColor(230, 90, 100));
        // The lower half of the box, with its flat edge about y 12, so the tongue hangs from the
        // mouth line.
        p.drawChord(QRect(9, 10, 4, 5), 180 * 16, 180 * 16);
        break;
    }
    return image;
}

bool Save(const QImage& image, const QString& path)
{
    if (image.save(path, "BMP"))
        return true;
    std::fprintf(stderr, "hall_art: cannot write %s\n", qPrintable(path));
    return false;
}

// face.ini's [Remark] section: face id = tooltip, in GBK as the hall writes its files.
bool WriteRemarks(const QString& path)
{
    // Which encoders exist depends on the Qt build. Without GBK the function returns before
    // touching the file.
    QStringEncoder gbk("GBK");
    if (!gbk.isValid()) {
        std::fprintf(stderr, "hall_art: this Qt has no GBK encoder\n");
        return false;
    }
    QString text = QStringLiteral("[Remark]\r\n");
    for (std::size_t i = 0; i < std::size(kFaces); ++i)
        text += QStringLiteral("%1=%2\r\n").arg(i + 1).arg(QString::fromUtf8(kFaces[i].remark));
    const QByteArray bytes = gbk.encode(text);
    QFile file(path);
    // Opened without text mode, so the CRLF ends above go out unchanged. A short write counts as
    // failure.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char** argv)
{
    // Built before the argument check because it takes argc by reference and removes the options
    // Qt itself handles.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: hall_art <Share folder>\n");
        return 2;
    }
    const QDir share(QString::fromLocal8Bit(argv[1]));
    const QString portraits = share.filePath("Image/portrait");
    const QString faces = share.filePath("Image/face");
    if (!QDir().mkpath(portraits) || !QDir().mkpath(faces)) {
        std::fprintf(stderr, "hall_art: cannot make the folders under %s\n", argv[1]);
        return 1;
    }
    // &= still evaluates its right side after a failure, so the remaining files are attempted and
    // the exit code reports the failure at the end.
    bool ok = true;
    for (int id = 0; id < kPortraits; ++id)
        ok &= Save(Portrait(id), QDir(portraits).filePath(QStringLiteral("%1_0.bmp").arg(id)));
    for (std::size_t i = 0; i < std::size(kFaces); ++i)
        ok &= Save(FaceImage(kFaces[i]), QDir(faces).filePath(QStringLiteral("%1.bmp").arg(i + 1)));
    ok &= WriteRemarks(QDir(faces).filePath("face.ini"));
    return ok ? 0 : 1;
}
