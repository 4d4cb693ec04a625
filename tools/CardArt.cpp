// Draws the card pictures of the card-resource library and writes them as a C++ source of byte
// arrays: faces 28600 + image index (71 x 96), backs and masks by the ids the card area loads.
// With a resource folder it also writes the program's own card pictures there: the three faces
// it draws itself (274 queen of spades, 275 jack of diamonds, 276 ten of clubs), the side panel's
// small pictures (267 club symbol, 268 ace and 269 king of hearts), the clock's digit strip (160)
// and the trump-call icons (260-265).
//
//   card_art <output.cpp | -> [<resource folder>]     ("-": no library source)

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace
{

constexpr int kFaceW = 71;
constexpr int kFaceH = 96;
constexpr int kRadius = 5;
const QColor kKey(255, 255, 255); // corners outside the rounded card; the masks leave them out

struct Picture {
    int id;
    QByteArray bytes;
};

// Suit pips as paths in a unit box (0..1), so every size draws the same shape.
QPainterPath Pip(int suit)
{
    QPainterPath p;
    switch (suit) {
    case 0: // diamonds
        p.moveTo(0.5, 0.0);
        p.lineTo(0.92, 0.5);
        p.lineTo(0.5, 1.0);
        p.lineTo(0.08, 0.5);
        p.closeSubpath();
        break;
    case 2: // hearts
        p.moveTo(0.5, 1.0);
        p.cubicTo(0.1, 0.65, -0.05, 0.4, 0.1, 0.18);
        p.cubicTo(0.25, -0.02, 0.45, 0.05, 0.5, 0.25);
        p.cubicTo(0.55, 0.05, 0.75, -0.02, 0.9, 0.18);
        p.cubicTo(1.05, 0.4, 0.9, 0.65, 0.5, 1.0);
        break;
    case 3: // spades
        p.moveTo(0.5, 0.0);
        p.cubicTo(0.9, 0.35, 1.05, 0.55, 0.9, 0.72);
        p.cubicTo(0.78, 0.86, 0.6, 0.8, 0.53, 0.7);
        p.lineTo(0.62, 1.0);
        p.lineTo(0.38, 1.0);
        p.lineTo(0.47, 0.7);
        p.cubicTo(0.4, 0.8, 0.22, 0.86, 0.1, 0.72);
        p.cubicTo(-0.05, 0.55, 0.1, 0.35, 0.5, 0.0);
        break;
    default: // clubs
        p.addEllipse(QRectF(0.28, 0.0, 0.44, 0.44));
        p.addEllipse(QRectF(0.02, 0.34, 0.44, 0.44));
        p.addEllipse(QRectF(0.54, 0.34, 0.44, 0.44));
        p.addRect(QRectF(0.44, 0.3, 0.12, 0.4));
        p.moveTo(0.5, 0.55);
        p.lineTo(0.66, 1.0);
        p.lineTo(0.34, 1.0);
        p.closeSubpath();
        p.setFillRule(Qt::WindingFill);
        break;
    }
    return p;
}

void DrawPip(QPainter& g, int suit, const QRectF& box, const QColor& colour)
{
    g.save();
    g.translate(box.topLeft());
    g.scale(box.width(), box.height());
    g.fillPath(Pip(suit), colour);
    g.restore();
}

QColor SuitColour(int suit)
{
    return suit == 0 || suit == 2 ? QColor(200, 20, 30) : QColor(20, 20, 20);
}

QImage Blank(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(kKey);
    return image;
}

void CardOutline(QPainter& g, int w, int h, const QColor& fill)
{
    g.setRenderHint(QPainter::Antialiasing, true);
    g.setPen(QPen(QColor(90, 90, 90), 1));
    g.setBrush(fill);
    g.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), kRadius, kRadius);
}

// Rank r: 0 = two ... 12 = ace.
QString RankText(int r)
{
    static const char* names[] = {"2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A"};
    return QString::fromLatin1(names[r]);
}

void CornerIndex(QPainter& g, int suit, int rank)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(rank == 8 ? 13 : 15);
    f.setBold(true);
    g.setFont(f);
    g.setPen(SuitColour(suit));
    g.drawText(QRectF(2, 2, 18, 16), Qt::AlignHCenter | Qt::AlignTop, RankText(rank));
    DrawPip(g, suit, QRectF(5, 19, 11, 12), SuitColour(suit));
}

QImage Face(int suit, int rank)
{
    QImage image = Blank(kFaceW, kFaceH);
    QPainter g(&image);
    CardOutline(g, kFaceW, kFaceH, QColor(252, 252, 248));
    CornerIndex(g, suit, rank);
    g.save();
    g.translate(kFaceW, kFaceH);
    g.rotate(180);
    CornerIndex(g, suit, rank);
    g.restore();
    const QRectF centre(20, 14, 31, 68);
    if (rank >= 9 && rank <= 11) { // court cards: a framed letter over a pip
        g.setPen(QPen(SuitColour(suit), 1.5));
        g.setBrush(QColor(250, 236, 190));
        g.drawRect(centre);
        QFont f(QStringLiteral("DejaVu Serif"));
        f.setPixelSize(30);
        f.setBold(true);
        g.setFont(f);
        g.drawText(QRectF(centre.left(), centre.top() + 4, centre.width(), 34), Qt::AlignCenter,
                   RankText(rank));
        DrawPip(g, suit, QRectF(centre.left() + 7, centre.top() + 42, 17, 19), SuitColour(suit));
    } else {
        const double size = rank == 12 ? 30 : 24;
        DrawPip(g, suit,
                QRectF(kFaceW / 2.0 - size / 2, kFaceH / 2.0 - size * 0.55, size, size * 1.1),
                SuitColour(suit));
    }
    return image;
}

QImage Joker(bool big)
{
    QImage image = Blank(kFaceW, kFaceH);
    QPainter g(&image);
    CardOutline(g, kFaceW, kFaceH, QColor(252, 252, 248));
    const QColor c = big ? QColor(200, 20, 30) : QColor(20, 20, 20);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(11);
    f.setBold(true);
    g.setFont(f);
    g.setPen(c);
    const QString letters = QStringLiteral("JOKER");
    for (int i = 0; i < letters.size(); ++i)
        g.drawText(QRectF(3, 4 + 12 * i, 12, 12), Qt::AlignCenter, letters.mid(i, 1));
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double r = i % 2 ? 9 : 22;
        const QPointF p(kFaceW / 2.0 + 6 + r * std::cos(a), kFaceH / 2.0 + r * std::sin(a));
        i ? star.lineTo(p) : star.moveTo(p);
    }
    star.closeSubpath();
    g.fillPath(star, c);
    return image;
}

QImage Back(int w, int h, const QColor& base)
{
    QImage image = Blank(w, h);
    QPainter g(&image);
    CardOutline(g, w, h, QColor(250, 250, 250));
    const QRectF inner(4, 4, w - 8, h - 8);
    g.setPen(Qt::NoPen);
    g.setBrush(base);
    g.drawRoundedRect(inner, 3, 3);
    g.setClipRect(inner);
    g.setPen(QPen(base.lighter(150), 1));
    for (int d = -h; d < w + h; d += 6) {
        g.drawLine(QPointF(d, 0), QPointF(d + h, h));
        g.drawLine(QPointF(d + h, 0), QPointF(d, h));
    }
    return image;
}

// Monochrome mask of a card shape: black (0) where the picture is opaque, white (1) outside.
QImage Mask(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter g(&image);
    g.setPen(Qt::NoPen);
    g.setBrush(Qt::black);
    g.drawRoundedRect(QRectF(0, 0, w, h), kRadius, kRadius);
    g.end();
    return image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
}

QByteArray Encode(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

const QColor kFace(252, 252, 248);

// A small picture on the face colour, as the side panel puts it beside the rank corners.
QImage Small(int w, int h, int suit, const QString& rank)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(kFace);
    QPainter g(&image);
    g.setRenderHint(QPainter::Antialiasing);
    if (rank.isEmpty()) {
        DrawPip(g, suit, QRectF(0.5, 2, w - 1, h - 4), SuitColour(suit));
    } else {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(12);
        f.setBold(true);
        g.setFont(f);
        g.setPen(SuitColour(suit));
        g.drawText(QRect(0, 0, 10, h), Qt::AlignCenter, rank);
        DrawPip(g, suit, QRectF(10, 3, 9, 10), SuitColour(suit));
    }
    return image;
}

// Ten clock digits of 13 x 23 side by side on the green key.
QImage DigitStrip()
{
    QImage image(130, 23, QImage::Format_RGB32);
    image.fill(QColor(0, 255, 0));
    QPainter g(&image);
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setPixelSize(22);
    f.setBold(true);
    g.setFont(f);
    for (int d = 0; d < 10; ++d) {
        g.fillRect(QRect(13 * d + 1, 1, 11, 21), QColor(20, 20, 20));
        g.setPen(QColor(255, 210, 60));
        g.drawText(QRect(13 * d, 0, 13, 23), Qt::AlignCenter, QString::number(d));
    }
    return image;
}

// A round trump-call icon with a suit or a joker star.
QImage CallIcon(int suit, bool joker, bool big)
{
    QImage image(24, 24, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter g(&image);
    g.setRenderHint(QPainter::Antialiasing);
    g.setBrush(QColor(250, 246, 230));
    g.setPen(QPen(QColor(120, 90, 40), 1.2));
    g.drawEllipse(QRectF(1, 1, 22, 22));
    if (joker) {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(11);
        f.setBold(true);
        g.setFont(f);
        g.setPen(big ? QColor(200, 20, 30) : QColor(20, 20, 20));
        g.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, QStringLiteral("JK"));
    } else {
        DrawPip(g, suit, QRectF(6, 5, 12, 14), SuitColour(suit));
    }
    return image;
}

bool WriteResources(const std::string& dir)
{
    auto save = [&](const QImage& image, const std::string& name, const char* format) {
        return image.save(QString::fromStdString(dir + "/" + name), format);
    };
    bool ok = true;
    // The program's own faces: 256-colour bitmaps of the same drawing.
    ok &= save(Face(3, 10).convertToFormat(QImage::Format_Indexed8), "bitmap/274.bmp", "BMP");
    ok &= save(Face(0, 9).convertToFormat(QImage::Format_Indexed8), "bitmap/275.bmp", "BMP");
    ok &= save(Face(1, 8).convertToFormat(QImage::Format_Indexed8), "bitmap/276.bmp", "BMP");
    ok &= save(Small(10, 15, 1, QString()), "bitmap/267.bmp", "BMP");
    ok &= save(Small(20, 15, 2, QStringLiteral("A")).convertToFormat(QImage::Format_Indexed8),
               "bitmap/268.bmp", "BMP");
    ok &= save(Small(20, 15, 2, QStringLiteral("K")).convertToFormat(QImage::Format_Indexed8),
               "bitmap/269.bmp", "BMP");
    ok &= save(DigitStrip(), "bitmap/160.bmp", "BMP");
    ok &= save(CallIcon(0, true, true), "icon/260.png", "PNG");   // big joker
    ok &= save(CallIcon(1, false, false), "icon/261.png", "PNG"); // clubs
    ok &= save(CallIcon(0, false, false), "icon/262.png", "PNG"); // diamonds
    ok &= save(CallIcon(2, false, false), "icon/263.png", "PNG"); // hearts
    ok &= save(CallIcon(0, true, false), "icon/264.png", "PNG");  // small joker
    ok &= save(CallIcon(3, false, false), "icon/265.png", "PNG"); // spades
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: card_art <output.cpp> [<resource folder>]\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    std::vector<Picture> pictures;
    // Faces in the library's order: within a suit 3, 4, ..., K, A, 2; then the two jokers.
    for (int index = 0; index < 52; ++index) {
        const int suit = index / 13;
        const int rank = (index % 13 + 1) % 13;
        pictures.push_back({28600 + index, Encode(Face(suit, rank), "PNG")});
    }
    pictures.push_back({28652, Encode(Joker(false), "PNG")});
    pictures.push_back({28653, Encode(Joker(true), "PNG")});

    const QColor blue(30, 70, 150), red(150, 30, 40);
    pictures.push_back({28596, Encode(Back(71, 96, red), "PNG")});
    pictures.push_back({28597, Encode(Mask(71, 96), "BMP")});
    pictures.push_back({28598, Encode(Mask(68, 50), "BMP")});
    pictures.push_back({28599, Encode(Mask(50, 68), "BMP")});
    pictures.push_back({28785, Encode(Back(71, 96, red), "PNG")});
    pictures.push_back({28786, Encode(Back(71, 96, QColor(30, 110, 60)), "PNG")});
    pictures.push_back({28787, Encode(Back(50, 68, red), "PNG")});
    pictures.push_back({28788, Encode(Back(71, 96, blue), "PNG")});
    pictures.push_back({28789, Encode(Back(68, 50, blue), "PNG")});
    pictures.push_back({28790, Encode(Back(50, 68, blue), "PNG")});
    pictures.push_back({28791, Encode(Back(68, 50, blue), "PNG")});
    pictures.push_back({28792, Encode(Back(50, 68, blue), "PNG")});

    if (argc == 3 && !WriteResources(argv[2]))
        return 1;
    if (std::string(argv[1]) == "-")
        return 0;

    FILE* out = std::fopen(argv[1], "w");
    if (!out)
        return 1;
    std::fprintf(
        out,
        "// Generated by tools/CardArt.cpp; do not edit.\n#include \"cardres/CardPack.h\"\n\n");
    for (const Picture& p : pictures) {
        std::fprintf(out, "static const unsigned char k%d[] = {", p.id);
        for (int i = 0; i < p.bytes.size(); ++i)
            std::fprintf(out, "%s%u,", i % 24 ? "" : "\n", static_cast<unsigned char>(p.bytes[i]));
        std::fprintf(out, "\n};\n");
    }
    std::fprintf(out, "\nextern const CardPackEntry kCardPack[] = {\n");
    for (const Picture& p : pictures)
        std::fprintf(out, "    {%d, k%d, sizeof k%d},\n", p.id, p.id, p.id);
    std::fprintf(out, "};\nextern const unsigned kCardPackCount = %zu;\n", pictures.size());
    return std::fclose(out) == 0 ? 0 : 1;
}
