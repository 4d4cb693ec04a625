/*
 * Paints card faces, backs, masks and a few small symbols as images, from vector shapes and text
 * outlines. FaceAt turns an image index into suit, rank and points text, and Face draws that:
 * outline, both corner indices, then a middle chosen by rank, with a point plate below if the
 * points text is not empty. Letters and pips are paths scaled into a target box, so one shape
 * serves every size. The small symbols reuse the corner boxes of the full face. Fonts are
 * involved, so a QGuiApplication must exist before text is drawn.
 */
#include "tools/CardFaces.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace art
{
namespace
{

constexpr int kRadius = 3;
const QColor kWhite(255, 255, 255);
const QColor kRed(196, 22, 34);
const QColor kBlack(26, 26, 30);
const QColor kEdge(110, 110, 110);
const QColor kGold(240, 200, 80); // the skin's trim
const QColor kDarkGold(176, 132, 40);
const QChar kMinus(0x2212); // the typographic minus and times signs of the point plates
const QChar kTimes(0xD7);

// The corner boxes the side panel cuts; the drawing keeps one white pixel inside each edge.
const QRectF kRankBox(3.5, 4, 8, 12);
// CornerIndex, ClubSymbol and HeartMiniature all draw from these two boxes, so moving one changes
// the small pictures along with the faces.
const QRectF kSuitBox(2.5, 20, 9, 10);

// Ranks run from 0 for the two to 12 for the ace, so a number card's value is rank + 2. The index
// is not checked; r must stay within 0 to 12.
QString RankText(int r)
{
    static const char* names[] = {"2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A"};
    return QString::fromLatin1(names[r]);
}

QFont Font(const char* family, bool bold = true)
{
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(40); // paths are scaled to their box afterwards
    f.setBold(bold);
    // Hinting would fit the outlines to the pixel grid at size 40, which means nothing once they
    // are scaled.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Text scaled to fill the box's height, squeezed sideways when too wide, centred.
void FitText(QPainter& g, const QString& text, const QFont& font, const QRectF& box,
             const QColor& colour)
{
    QPainterPath path;
    path.addText(0, 0, font, text);
    // The bounds are those of the drawn outline, not of the font's line height, so a digit fills
    // its box from edge to edge. The text must have a visible outline, since its height is a
    // divisor below.
    const QRectF b = path.boundingRect();
    const double sy = box.height() / b.height();
    // Only the width gives way. An outline 30 x 30 in a box 8 x 12 gets sy = 0.4 but sx = 8 / 30,
    // about 0.27, so it stays 12 high and narrows to 8.
    const double sx = std::min(sy, box.width() / b.width());
    g.save();
    // The painter applies these steps last to first: the outline's centre goes to the origin, is
    // scaled there, and then lands on the box's centre.
    g.translate(box.center());
    g.scale(sx, sy);
    g.translate(-b.center());
    g.fillPath(path, colour);
    g.restore();
}

// Suit pips as paths in a unit box (0..1), so every size draws the same shape.
QPainterPath Pip(int suit)
{
    QPainterPath p;
    switch (suit) {
    case 0: // diamonds
        p.moveTo(0.5, 0.0);
        p.quadTo(0.7, 0.28, 0.94, 0.5);
        p.quadTo(0.7, 0.72, 0.5, 1.0);
        p.quadTo(0.3, 0.72, 0.06, 0.5);
        p.quadTo(0.3, 0.28, 0.5, 0.0);
        break;
    case 2: // hearts
        p.moveTo(0.5, 1.0);
        p.cubicTo(0.3, 0.78, 0.0, 0.56, 0.0, 0.3);
        p.cubicTo(0.0, 0.1, 0.14, 0.0, 0.27, 0.0);
        p.cubicTo(0.4, 0.0, 0.48, 0.1, 0.5, 0.2);
        p.cubicTo(0.52, 0.1, 0.6, 0.0, 0.73, 0.0);
        p.cubicTo(0.86, 0.0, 1.0, 0.1, 1.0, 0.3);
        p.cubicTo(1.0, 0.56, 0.7, 0.78, 0.5, 1.0);
        break;
    case 3: // spades
        p.moveTo(0.5, 0.0);
        p.cubicTo(0.7, 0.24, 1.0, 0.4, 1.0, 0.62);
        p.cubicTo(1.0, 0.8, 0.76, 0.88, 0.56, 0.72);
        p.quadTo(0.6, 0.9, 0.7, 1.0);
        p.lineTo(0.3, 1.0);
        p.quadTo(0.4, 0.9, 0.44, 0.72);
        p.cubicTo(0.24, 0.88, 0.0, 0.8, 0.0, 0.62);
        p.cubicTo(0.0, 0.4, 0.3, 0.24, 0.5, 0.0);
        break;
    default: // clubs
        // The three leaves overlap the middle rectangle. The default odd-even rule would leave
        // gaps where two shapes overlap; the winding rule keeps them filled.
        p.setFillRule(Qt::WindingFill);
        p.addEllipse(QRectF(0.27, 0.0, 0.46, 0.46));
        p.addEllipse(QRectF(0.0, 0.34, 0.46, 0.46));
        p.addEllipse(QRectF(0.54, 0.34, 0.46, 0.46));
        p.addRect(QRectF(0.42, 0.3, 0.16, 0.36));
        p.moveTo(0.47, 0.6);
        p.quadTo(0.44, 0.9, 0.3, 1.0);
        p.lineTo(0.7, 1.0);
        p.quadTo(0.56, 0.9, 0.53, 0.6);
        p.closeSubpath();
        break;
    }
    return p;
}

QImage Canvas(int w, int h)
{
    // A new QImage has undefined pixels, so the fill must come before any drawing.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(kWhite);
    return image;
}

// The half-pixel inset centres the one-pixel pen on the outermost pixels, so the border is neither
// cut off nor blurred over two rows. Antialiasing stays on for the painter afterwards, and Face
// and Back rely on that for what they draw next.
void Outline(QPainter& g, int w, int h, const QColor& fill)
{
    g.setRenderHint(QPainter::Antialiasing, true);
    g.setPen(QPen(kEdge, 1));
    g.setBrush(fill);
    g.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), kRadius, kRadius);
}

void CornerIndex(QPainter& g, const FaceSpec& s)
{
    // "10" takes the cut's whole width so its digits stay apart.
    const QRectF box = s.rank == 8 ? kRankBox.adjusted(-0.5, 0, 0.5, 0) : kRankBox;
    FitText(g, RankText(s.rank), Font("DejaVu Sans"), box, SuitColour(s.suit));
    DrawPip(g, s.suit, kSuitBox);
}

// Pip positions: column -1, 0 or 1 and a row from 0 (top) to 1 (bottom), for values 2-10.
struct Spot {
    double col, row;
};

std::vector<Spot> Spots(int value)
{
    const std::vector<Spot> sides4 = {{-1, 0}, {1, 0}, {-1, 1}, {1, 1}};
    const std::vector<Spot> sides6 = {{-1, 0}, {1, 0}, {-1, 0.5}, {1, 0.5}, {-1, 1}, {1, 1}};
    const std::vector<Spot> sides8 = {{-1, 0},       {1, 0},       {-1, 1 / 3.0}, {1, 1 / 3.0},
                                      {-1, 2 / 3.0}, {1, 2 / 3.0}, {-1, 1},       {1, 1}};
    // The base list comes in by value, so adding the middle pips works on a copy and leaves the
    // constant lists alone.
    auto plus = [](std::vector<Spot> v, std::initializer_list<Spot> more) {
        v.insert(v.end(), more);
        return v;
    };
    switch (value) {
    case 2:
        return {{0, 0}, {0, 1}};
    case 3:
        return {{0, 0}, {0, 0.5}, {0, 1}};
    case 4:
        return sides4;
    case 5:
        return plus(sides4, {{0, 0.5}});
    case 6:
        return sides6;
    case 7:
        return plus(sides6, {{0, 0.25}});
    case 8:
        return plus(sides6, {{0, 0.25}, {0, 0.75}});
    case 9:
        return plus(sides8, {{0, 0.5}});
    default:
        // The ten's two middle pips sit halfway between the outer rows: 1/6 lies between 0 and
        // 1/3, 5/6 between 2/3 and 1.
        return plus(sides8, {{0, 1 / 6.0}, {0, 5 / 6.0}});
    }
}

// Pips of a number card between the rows top and bottom (pip centres); the lower ones upside
// down as on a real card.
void NumberPips(QPainter& g, const FaceSpec& s, double top, double bottom, double pipW, double pipH,
                double colGap)
{
    for (const Spot& spot : Spots(s.rank + 2)) {
        const QPointF c(kFaceW / 2.0 + spot.col * colGap, top + spot.row * (bottom - top));
        // The comparison is strict, so pips exactly on the middle row stay upright. With rows from
        // 14 to 54, row 0.5 gives a centre at y = 34.
        DrawPip(g, s.suit, QRectF(c.x() - pipW / 2, c.y() - pipH / 2, pipW, pipH), spot.row > 0.5);
    }
}

QColor PlateColour(const QString& points)
{
    // The sign is matched as the typographic minus that FaceAt writes; an ASCII hyphen would fall
    // through to the last colour.
    if (points.startsWith(kMinus))
        return QColor(168, 28, 36);
    if (points.startsWith(QLatin1Char('+')))
        return QColor(28, 116, 60);
    if (points.startsWith(kTimes))
        return QColor(30, 70, 140);
    return QColor(120, 100, 80); // a scoring card worth nothing
}

void PointPlate(QPainter& g, const QString& points, double centreY)
{
    const QRectF plate(kFaceW / 2.0 - 19, centreY - 8, 38, 16);
    g.setPen(QPen(kDarkGold, 1.2));
    g.setBrush(PlateColour(points));
    g.drawRoundedRect(plate, 5, 5);
    FitText(g, points, Font("DejaVu Sans"), plate.adjusted(5, 3.5, -5, -3.5), kWhite);
}

// A court card's framed panel: a large letter over its pip, once or mirrored.
void CourtPanel(QPainter& g, const FaceSpec& s, const QRectF& panel, bool mirrored)
{
    QLinearGradient fill(panel.topLeft(), panel.bottomRight());
    fill.setColorAt(0, QColor(255, 249, 228));
    fill.setColorAt(1, QColor(244, 222, 160));
    g.setPen(QPen(SuitColour(s.suit), 1.2));
    g.setBrush(fill);
    g.drawRect(panel);
    g.setPen(QPen(kGold, 1));
    g.setBrush(Qt::NoBrush);
    g.drawRect(panel.adjusted(2, 2, -2, -2));
    const QFont serif = Font("DejaVu Serif");
    // Sizes follow the area's height. In a mirrored panel 79 high each half is 39.5, so the letter
    // is 19.75 high and the pip about 11.9 wide, ending near y = 47.7, just above the dividing
    // line at 48.
    auto half = [&](const QRectF& area) {
        FitText(g, RankText(s.rank), serif,
                QRectF(area.center().x() - 12, area.top() + 4, 24, area.height() * 0.5),
                SuitColour(s.suit));
        const double pip = std::min(14.0, area.height() * 0.3);
        DrawPip(g, s.suit,
                QRectF(area.center().x() - pip / 2, area.top() + area.height() * 0.5 + 7, pip,
                       pip * 1.05));
    };
    if (!mirrored) {
        half(panel);
        return;
    }
    const QRectF upper(panel.left(), panel.top(), panel.width(), panel.height() / 2);
    half(upper);
    g.setPen(QPen(kGold, 1));
    g.drawLine(QPointF(panel.left() + 4, panel.center().y()),
               QPointF(panel.right() - 4, panel.center().y()));
    // Turning by 180 degrees about the panel's centre maps the upper half onto the lower, so the
    // same rectangle is drawn again.
    g.save();
    g.translate(panel.center());
    g.rotate(180);
    g.translate(-panel.center());
    half(upper);
    g.restore();
}

} // namespace

QColor SuitColour(int suit)
{
    return suit == 0 || suit == 2 ? kRed : kBlack;
}

void DrawPip(QPainter& g, int suit, const QRectF& box, bool flipped)
{
    g.save();
    g.translate(box.center());
    // The turn happens about the box's centre, because the unit shape is first shifted by half its
    // size and scaled; a flipped pip therefore fills the same box.
    if (flipped)
        g.rotate(180);
    g.scale(box.width(), box.height());
    g.translate(-0.5, -0.5);
    g.fillPath(Pip(suit), SuitColour(suit));
    g.restore();
}

FaceSpec FaceAt(int imageIndex)
{
    // Index 52 and anything above it become hearts, a king worth 60 and an ace worth 70, in place
    // of the 40 and 50 in the table below.
    if (imageIndex >= 52)
        return {2, imageIndex == 52 ? 11 : 12,
                kMinus + QString::number(imageIndex == 52 ? 60 : 70)};
    const int suit = imageIndex / 13;
    // Within a suit the images run from three to ace with the two last. Index 48 gives suit 3 and
    // 48 % 13 = 9, hence rank 10, the queen of spades; index 12 wraps round to rank 0.
    const int rank = (imageIndex % 13 + 1) % 13;
    QString points;
    if (suit == 2) {
        static const int hearts[] = {0, 0, 0, 10, 10, 10, 10, 10, 10, 20, 30, 40, 50};
        // A worthless heart gets the text "0" rather than an empty one, because an empty text
        // tells Face to leave out the plate.
        points = hearts[rank] ? kMinus + QString::number(hearts[rank]) : QStringLiteral("0");
    } else if (suit == 3 && rank == 10) {
        points = kMinus + QStringLiteral("100");
    } else if (suit == 0 && rank == 9) {
        points = QStringLiteral("+100");
    } else if (suit == 1 && rank == 8) {
        points = kTimes + QStringLiteral("2");
    }
    return {suit, rank, points};
}

QImage Face(const FaceSpec& s)
{
    QImage image = Canvas(kFaceW, kFaceH);
    QPainter g(&image);
    Outline(g, kFaceW, kFaceH, kWhite);
    CornerIndex(g, s);
    g.save();
    // Moving to the far corner and turning by 180 degrees sends (x, y) to (width - x, height - y),
    // so the second index is an upside-down copy of the first.
    g.translate(kFaceW, kFaceH);
    g.rotate(180);
    CornerIndex(g, s);
    g.restore();

    const bool scoring = !s.points.isEmpty();
    if (s.rank >= 9 && s.rank <= 11) {
        // The plate is centred at y = 75 and 16 high, so it starts at 67. The shorter panel ends
        // at 62.5 and stays clear of it.
        const QRectF panel = scoring ? QRectF(15.5, 8.5, 40, 54) : QRectF(15.5, 8.5, 40, 79);
        CourtPanel(g, s, panel, !scoring);
    } else if (s.rank == 12) {
        const double size = scoring ? 30 : 34;
        const double cy = scoring ? 37 : 48;
        DrawPip(g, s.suit, QRectF(kFaceW / 2.0 - size / 2, cy - size / 2, size, size * 1.05));
    } else if (scoring) {
        // Tighter rows and smaller pips make room for the plate: the lowest pips are centred at 54
        // and end at 59.5.
        NumberPips(g, s, 14, 54, 10, 11, 11);
    } else {
        NumberPips(g, s, 16, 80, 12, 13, 12.5);
    }
    if (scoring)
        PointPlate(g, s.points, 75);
    return image;
}

QImage Back(int w, int h, const QColor& base)
{
    QImage image = Canvas(w, h);
    QPainter g(&image);
    Outline(g, w, h, kWhite);
    const QRectF inner(3.5, 3.5, w - 7, h - 7);
    g.setPen(Qt::NoPen);
    g.setBrush(base);
    g.drawRoundedRect(inner, 3, 3);
    g.save();
    // The clip keeps the lattice off the white border. It is lifted by the restore below, before
    // the gold frame is drawn.
    g.setClipRect(inner);
    g.setPen(QPen(base.lighter(135), 1));
    // Each line moves sideways by h on its way down, so the loop starts at -h; starting at 0 would
    // leave the lower left without its falling diagonals.
    for (int d = -h; d < w + h; d += 5) {
        g.drawLine(QPointF(d, 0), QPointF(d + h, h));
        g.drawLine(QPointF(d + h, 0), QPointF(d, h));
    }
    g.restore();
    g.setPen(QPen(kGold, 1));
    g.setBrush(Qt::NoBrush);
    g.drawRoundedRect(inner.adjusted(2, 2, -2, -2), 2, 2);

    // A gold-ringed medallion with a lozenge, long along the card's long side.
    const double r = std::min(w, h) * 0.22;
    // For a 71 x 96 back r is 15.62, so the medallion's radii are 15.62 across and about 17.96
    // down. A sideways back swaps the two.
    const double rx = w > h ? r * 1.15 : r, ry = w > h ? r : r * 1.15;
    const QPointF c(w / 2.0, h / 2.0);
    g.setPen(QPen(kGold, 1.2));
    g.setBrush(base.darker(130));
    g.drawEllipse(c, rx, ry);
    QPainterPath lozenge;
    const double lx = w > h ? rx * 0.7 : rx * 0.5, ly = w > h ? ry * 0.5 : ry * 0.7;
    lozenge.moveTo(c.x(), c.y() - ly);
    lozenge.lineTo(c.x() + lx, c.y());
    lozenge.lineTo(c.x(), c.y() + ly);
    lozenge.lineTo(c.x() - lx, c.y());
    lozenge.closeSubpath();
    g.fillPath(lozenge, kGold);
    return image;
}

QImage Mask(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    // No antialiasing is set here, so the pixels are pure black or white and the conversion to one
    // bit has no grey edges to round. The corners outside the rounded shape stay white.
    image.fill(Qt::white);
    QPainter g(&image);
    g.setPen(Qt::NoPen);
    g.setBrush(Qt::black);
    g.drawRoundedRect(QRectF(0, 0, w, h), kRadius, kRadius);
    // Painting has to be finished before the image is converted.
    g.end();
    return image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
}

QImage ClubSymbol()
{
    // The face's suit box, moved from (2, 18) to the origin.
    QImage image = Canvas(10, 15);
    QPainter g(&image);
    // Outline is not called for these small pictures, so smoothing has to be switched on here.
    g.setRenderHint(QPainter::Antialiasing);
    DrawPip(g, 1, kSuitBox.translated(-2, -18));
    return image;
}

QImage HeartMiniature(int rank)
{
    QImage image = Canvas(20, 15);
    QPainter g(&image);
    g.setRenderHint(QPainter::Antialiasing);
    FitText(g, RankText(rank), Font("DejaVu Sans"), kRankBox.translated(-2.5, -3), SuitColour(2));
    // The shifts place the boxes side by side on the 20 x 15 canvas: the letter from x = 1 to 9,
    // the heart from 10.5 to 19.5.
    DrawPip(g, 2, kSuitBox.translated(8, -18));
    return image;
}

} // namespace art
