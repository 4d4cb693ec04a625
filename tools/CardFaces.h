#pragma once

// The drawings of the card pictures, shared by the card-resource library and the program's own
// bitmaps so both show one face for a card.
//
// Face layout (71 x 96, white): the rank sits in the 9 x 15 box at (3, 3) and the suit symbol in
// the 10 x 15 box at (2, 18), where the side panel cuts its miniatures; both repeat upside down
// in the opposite corner. Scoring cards carry their point value on a plate at the foot, so a heart
// drawn with another rank's picture (the heart remap of one room option) still shows its points.

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;

namespace art
{

inline constexpr int kFaceW = 71;
inline constexpr int kFaceH = 96;

// Suits as the card ids number them: 0 diamonds, 1 clubs, 2 hearts, 3 spades.
// Ranks: 0 = two ... 12 = ace.
struct FaceSpec {
    int suit;
    int rank;
    QString points; // empty for a card that does not score
};

// The face at image index 0-53 of the card-resource library: within a suit 3, 4, ..., K, A, 2;
// 52 and 53 are the king and the ace of hearts at their points in the remapped hearts.
FaceSpec FaceAt(int imageIndex);

QColor SuitColour(int suit);
// The suit's pip filling the box, upside down when flipped.
void DrawPip(QPainter& g, int suit, const QRectF& box, bool flipped = false);

QImage Face(const FaceSpec& spec);
// A back of any size: the five sizes the area draws share one design.
QImage Back(int w, int h, const QColor& base);
// Monochrome mask of the card shape: black (0) where the picture is opaque, white (1) outside.
QImage Mask(int w, int h);

// The side panel's small pictures on white: the club symbol as the faces draw it (10 x 15), and
// a rank with its heart (20 x 15).
QImage ClubSymbol();
QImage HeartMiniature(int rank);

} // namespace art
