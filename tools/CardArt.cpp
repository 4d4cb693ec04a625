// Draws the card pictures of the card-resource library and writes them as a C++ source of byte
// arrays: faces 28600 + image index (71 x 96), backs and masks by the ids the card area loads.
// With a resource folder it also writes the program's own card pictures there: the three faces
// it draws itself (274 queen of spades, 275 jack of diamonds, 276 ten of clubs), the side panel's
// small pictures (267 club symbol, 268 ace and 269 king of hearts), the clock's digit strip (160)
// and the trump-call icons (260-265).
//
//   card_art <output.cpp | -> [<resource folder>]     ("-": no library source)

#include <cstdio>
#include <string>
#include <vector>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "tools/CardFaces.h"

namespace
{

struct Picture {
    int id;
    QByteArray bytes;
};

QByteArray Encode(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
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
        art::DrawPip(g, suit, QRectF(6, 5, 12, 14));
    }
    return image;
}

// 256 colours, as the side panel's small pictures are; their few shades fit without dithering.
QImage Palette(const QImage& image)
{
    return image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
}

bool WriteResources(const std::string& dir)
{
    auto save = [&](const QImage& image, const std::string& name, const char* format) {
        return image.save(QString::fromStdString(dir + "/" + name), format);
    };
    bool ok = true;
    // The program's own faces, the library's drawings of the same cards (24-bit, so they keep
    // their anti-aliasing).
    ok &= save(art::Face(art::FaceAt(48)), "bitmap/274.bmp", "BMP");
    ok &= save(art::Face(art::FaceAt(8)), "bitmap/275.bmp", "BMP");
    ok &= save(art::Face(art::FaceAt(20)), "bitmap/276.bmp", "BMP");
    ok &= save(art::ClubSymbol(), "bitmap/267.bmp", "BMP");
    ok &= save(Palette(art::HeartMiniature(12)), "bitmap/268.bmp", "BMP");
    ok &= save(Palette(art::HeartMiniature(11)), "bitmap/269.bmp", "BMP");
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
    for (int index = 0; index < 54; ++index)
        pictures.push_back({28600 + index, Encode(art::Face(art::FaceAt(index)), "PNG")});

    // The five backs the area draws (28788-28792) are red, the table's colour beside the felt;
    // the others are spares of other colours.
    const QColor red(150, 30, 40), blue(30, 66, 130), green(30, 104, 60);
    pictures.push_back({28596, Encode(art::Back(71, 96, blue), "PNG")});
    pictures.push_back({28597, Encode(art::Mask(71, 96), "BMP")});
    pictures.push_back({28598, Encode(art::Mask(68, 50), "BMP")});
    pictures.push_back({28599, Encode(art::Mask(50, 68), "BMP")});
    pictures.push_back({28785, Encode(art::Back(71, 96, blue), "PNG")});
    pictures.push_back({28786, Encode(art::Back(71, 96, green), "PNG")});
    pictures.push_back({28787, Encode(art::Back(50, 68, blue), "PNG")});
    pictures.push_back({28788, Encode(art::Back(71, 96, red), "PNG")});
    pictures.push_back({28789, Encode(art::Back(68, 50, red), "PNG")});
    pictures.push_back({28790, Encode(art::Back(50, 68, red), "PNG")});
    pictures.push_back({28791, Encode(art::Back(68, 50, red), "PNG")});
    pictures.push_back({28792, Encode(art::Back(50, 68, red), "PNG")});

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
