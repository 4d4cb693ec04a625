/*
 * Turns card numbers into picture numbers and a view size into rectangles, and handles card lists
 * in which -1 marks an empty entry. Results depend on the arguments alone, so rectangles that are
 * to fit together must be asked for with the same w and h.
 */
#include "client/CardLayout.h"

#include "client/TableBase.h"

namespace client
{

void ClearCardList(CardList& list)
{
    list.fill(-1);
}

int CountCards(const CardList& list)
{
    int n = 0;
    for (const int card : list)
        n += card != -1;
    return n;
}

int FirstCardOfList(const CardList& list)
{
    for (const int card : list)
        if (card != -1)
            return card;
    return -1;
}

int ListContains(const CardList& list, int card)
{
    return CardListContains(list.data(), kHandSlots, card);
}

// Asking for -1 finds an empty entry, so it gives 1 for a list that has a gap or padding.
int CardListContains(const std::int32_t* list, int n, int card)
{
    for (int i = 0; i < n; ++i)
        if (list[i] == card)
            return 1;
    return 0;
}

CardList SanitisedList(const std::int32_t* cards, int n)
{
    CardList out;
    ClearCardList(out);
    // Entries past the 13th are dropped, and a shorter input leaves -1 behind it.
    for (int i = 0; i < n && i < kHandSlots; ++i)
        out[i] = cards[i] >= 0 && cards[i] <= 53 ? cards[i] : -1;
    return out;
}

int CardImageIndex(int card)
{
    if (card < 0)
        return 0;
    if (card < 52)
        return card / 13 * 13 + (card + 12) % 13;
    return 52 + card % 2;
}

int DrawnImageIndex(int card, int roomOptions)
{
    const int index = CardImageIndex(card);
    // Cards 26 to 36 move on to pictures 27 to 37, and 37 and 38 take the two jokers. Card 27, for
    // example, has index 26 and is drawn as 28, while 26 has index 38 and needs its own case.
    if (!(roomOptions & kRoomHeartsRemap) || card < 26 || card > 38)
        return index;
    if (card == 26)
        return 27;
    if (card == 37)
        return 52;
    if (card == 38)
        return 53;
    return index + 2;
}

void GetHandRect(int viewPos, int w, int h, RECT& out)
{
    const int t = CTableBase::kPlateThickness;
    switch (viewPos) {
    case 0:
        out = RECT{t, h / 2 - 57, t + 68, h / 2 + 17};
        break;
    case 1:
        out = RECT{w / 2 - 37, t, w / 2 + 37, t + 68};
        break;
    case 2:
        out = RECT{w - t - 68, h / 2 - 57, w - t, h / 2 + 17};
        break;
    case 3:
        // The height of 110 is a full card of 96 plus the 14 a raised card needs.
        out = RECT{w / 2 - 125, h - t - 110, w / 2 + 126, h - t};
        break;
    default:
        break;
    }
}

void GetPlayedAreaRect(int viewPos, int w, int h, RECT& out)
{
    const int t = CTableBase::kPlateThickness;
    switch (viewPos) {
    case 0:
        out = RECT{t + 78, h / 2 - 68, t + 317, h / 2 + 28};
        break;
    case 1:
        out = RECT{w / 2 - 119, t + 78, w / 2 + 120, t + 174};
        break;
    case 2:
        out = RECT{w - t - 317, h / 2 - 68, w - t - 78, h / 2 + 28};
        break;
    case 3:
        out = RECT{w / 2 - 119, h - t - 218, w / 2 + 120, h - t - 122};
        break;
    default:
        break;
    }
}

RECT GetFaceUpHandRect(int viewPos, int w, int h, int n)
{
    if (n <= 0)
        return {};
    const int t = CTableBase::kPlateThickness;
    // The last card shows in full and each other one adds a step: 13 cards take 71 + 14 * 12 =
    // 239.
    const int width = kCardW + kFaceUpStep * (n - 1);
    switch (viewPos) {
    case 0:
        return MakeRect(t + 2, h / 2 - 57, width, kCardH);
    case 1:
        return MakeRect(w / 2 - width / 2, t + 2, width, kCardH);
    case 2:
        // The right edge stays fixed, so more cards extend the row to the left.
        return MakeRect(w - t - 2 - width, h / 2 - 57, width, kCardH);
    default:
        return {};
    }
}

RECT GetKittyRect(int w, int h)
{
    return RECT{w / 2 - 84, h / 2 - 68, w / 2 + 85, h / 2 + 28};
}

RECT GetDeckRect(int w, int h)
{
    return RECT{w / 2 - 54, h / 2 - 66, w / 2 + 54, h / 2 + 27};
}

} // namespace client
