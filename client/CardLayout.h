#pragma once

#include <array>
#include <cstdint>

#include "platform/gui/GdiTypes.h"

// The card area's arithmetic that needs no state: card lists of 13 entries, image numbers of the
// card-resource library, and the table's card rectangles, all in the table view's client
// coordinates for a client of w x h, right and bottom exclusive.
namespace client
{

constexpr int kSeats = 4;
constexpr int kHandSlots = 13;
constexpr int kKittySlots = 8;
constexpr int kDeckSlots = 52;
constexpr int kCardW = 71;
constexpr int kCardH = 96;
constexpr int kSmallLong = 68; // the small backs: 68 x 50 on the sides, 50 x 68 elsewhere
constexpr int kSmallShort = 50;
constexpr int kOwnLoweredY = 14; // a raised own card sits 14 px above the lowered ones

// Room option bits the area reads.
constexpr int kRoomHeartsRemap = 0x10; // first lead 48 each deal; hearts drawn as other ranks
constexpr int kRoomExposeA = 0x20;
constexpr int kRoomExposeB = 0x40;
constexpr bool IsExposureRoom(int options)
{
    return (options & (kRoomExposeA | kRoomExposeB)) != 0;
}

// One card position. Offsets are from the top-left corner of the slot's area rectangle.
struct CardSlot {
    std::int32_t card = 0; // -1 empty; 0 also stands for an unknown face-down card
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t fullSize = 0; // kitty only
    std::int32_t visible = 0;
    std::int32_t faceUp = 0;
    std::int32_t clickable = 0;
    std::int32_t selected = 0;
    friend bool operator==(const CardSlot&, const CardSlot&) = default;
};

using CardList = std::array<std::int32_t, kHandSlots>; // -1 padded
using SeatSlots = std::array<CardSlot, kHandSlots>;

void ClearCardList(CardList& list);
int CountCards(const CardList& list);
int FirstCardOfList(const CardList& list);
int ListContains(const CardList& list, int card);
int CardListContains(const std::int32_t* list, int n, int card);
// Keeps card ids 0-53 and -1; anything else from outside becomes -1.
CardList SanitisedList(const std::int32_t* cards, int n);

// Faces in the library run 3, 4, ..., K, A, 2 within each suit block; 52 and 53 are the jokers.
int CardImageIndex(int card);
// Under room option 0x10 the hearts show the pictures of other ranks.
int DrawnImageIndex(int card, int roomOptions);

// Rectangles; an unknown view position leaves `out` unchanged.
void GetHandRect(int viewPos, int w, int h, RECT& out);
void GetPlayedAreaRect(int viewPos, int w, int h, RECT& out);
RECT GetKittyRect(int w, int h);
// Another seat's hand shown face up (the result): n full-size faces in a row, kFaceUpStep apart;
// empty for the own seat, whose slots hold full faces already.
constexpr int kFaceUpStep = 14;
RECT GetFaceUpHandRect(int viewPos, int w, int h, int n);
RECT GetDeckRect(int w, int h);

} // namespace client
