/*
 * Paints the table's cards from the slots that the inherited model keeps, and reports the own play
 * check to the host. The Draw methods that take a context only read slots and blit pictures. The
 * repaint methods first record the table's current size, since rectangles derive from it, then
 * pass a rectangle and a drawing callback to PaintAt, which composes in the back buffer and shows
 * the result. Overlaps are settled by drawing order alone, so whatever must lie on top is drawn
 * last.
 */
#include "client/CardArea.h"

#include "client/CardAreaHost.h"
#include "client/GameState.h"
#include "client/TableBase.h"
#include "framework/Helpers.h"
#include "platform/gui/Dc.h"
#include "platform/gui/Wnd.h"

using client::CardList;
using client::CardSlot;
using client::kCardH;
using client::kCardW;
using client::kSmallLong;
using client::kSmallShort;

namespace
{

// The own seat's view position is also the highest one, so guards and loops up to it cover all
// four seats.
constexpr int kOwn = 3;
constexpr int kFaceBase = 28600;
constexpr int kFullBack = 28788;
constexpr int kSeatBackBase = 28789; // left, top, right
constexpr int kDeckBack = 28792;
constexpr int kSoundPlay = 2001;

// Three faces are the program's own pictures.
int OwnFaceResource(int imageIndex)
{
    // Zero means no own picture; the constructor then leaves that entry null, which FaceImage
    // takes as its cue to use the library.
    switch (imageIndex) {
    case 8:
        return 275;
    case 20:
        return 276;
    case 48:
        return 274;
    default:
        return 0;
    }
}

} // namespace

CCardArea::CCardArea(const CGameState& state, client::CardAreaHost& host, std::string library)
    : m_state(state)
    , m_host(host)
    , m_pictures(library.empty() ? fw::GetHallDir() + "dudiveriv.dll" : std::move(library))
{
    for (int i = 0; i < 3; ++i)
        m_own[i] = plat::LoadResourceBitmap(267 + i);
    for (int i = 0; i < static_cast<int>(m_ownFaces.size()); ++i)
        if (const int own = OwnFaceResource(i))
            m_ownFaces[i] = plat::LoadResourceBitmap(own);
}

// Loads nothing itself: it only opens the gate that DrawBack checks. Until then backs are skipped
// while faces are drawn.
void CCardArea::LoadExtraBitmaps()
{
    m_extraLoaded = true;
}

const plat::Bitmap& CCardArea::FaceImage(int imageIndex) const
{
    // Static because a reference is returned and must outlive the call; DrawCard skips a null
    // picture, so a bad index draws nothing.
    static const plat::Bitmap kNone;
    if (imageIndex < 0 || imageIndex >= static_cast<int>(m_ownFaces.size()))
        return kNone;
    // Where the program lacks its own picture, the library's face keeps the card visible.
    const plat::Bitmap& own = m_ownFaces[imageIndex];
    return own.IsNull() ? m_pictures.Get(kFaceBase + imageIndex) : own;
}

const plat::Bitmap& CCardArea::OwnBitmap(int id) const
{
    static const plat::Bitmap kNone;
    return id >= 267 && id <= 269 ? m_own[id - 267] : kNone;
}

// The size also decides the mask, as DrawCard picks it by width. For example, 28789 and 28791 lie
// across, while 28790 and 28792 stand.
SIZE CCardArea::BackSize(int image)
{
    if (image == kFullBack)
        return SIZE{kCardW, kCardH};
    // The side seats' backs lie across; the top seat's and the deck's stand.
    if (image == kSeatBackBase || image == kSeatBackBase + 2)
        return SIZE{kSmallLong, kSmallShort};
    return SIZE{kSmallShort, kSmallLong};
}

void CCardArea::DrawBack(plat::Dc& dc, int x, int y, int image) const
{
    if (!m_extraLoaded)
        return;
    const SIZE size = BackSize(image);
    DrawCard(dc, x, y, m_pictures.Get(image), size.cx, size.cy);
}

void CCardArea::DrawFace(plat::Dc& dc, int x, int y, int card) const
{
    if (card >= 0)
        DrawCard(dc, x, y, FaceImage(client::DrawnImageIndex(card, Seat().roomOptions)), kCardW,
                 kCardH);
}

void CCardArea::DrawCard(plat::Dc& dc, int x, int y, const plat::Bitmap& image, int w, int h) const
{
    if (image.IsNull())
        return;
    // 28597 masks the full-size pictures, 28598 the lying backs, 28599 the standing ones.
    const plat::Bitmap& mask = m_pictures.Get(w == kCardW       ? 28597
                                              : w == kSmallLong ? 28598
                                                                : 28599);
    // Without a mask the picture is still drawn, as a plain rectangle.
    if (mask.IsNull())
        dc.BitBlt(x, y, w, h, image, 0, 0);
    else
        dc.MaskedBlt(x, y, w, h, image, mask, 0, 0);
}

void CCardArea::DrawHand(plat::Dc& dc, int v) const
{
    if (v < 0 || v > kOwn)
        return;
    RECT r{};
    GetHandRect(v, r);
    const RECT fan = client::GetFaceUpHandRect(v, ViewW(), ViewH(), CountHandCards(v));
    // Counts only the face-up cards drawn, so empty slots leave no holes: cards in slots 2 and 5
    // land at fan.left and one step further.
    int k = 0;
    for (const CardSlot& s : Hand(v)) {
        if (!s.visible)
            continue;
        if (v != kOwn) {
            // A hand turned face up (the result) shows its faces in a row beside the seat.
            if (s.faceUp)
                DrawFace(dc, fan.left + client::kFaceUpStep * k++, fan.top, s.card);
            else
                DrawBack(dc, r.left + s.x, r.top + s.y, kSeatBackBase + v);
        } else if (s.faceUp) {
            DrawFace(dc, r.left + s.x, r.top + s.y, s.card);
        } else {
            DrawBack(dc, r.left + s.x, r.top + s.y, kFullBack);
        }
    }
}

void CCardArea::DrawPlayedCards(plat::Dc& dc, int v) const
{
    if (v < 0 || v > kOwn)
        return;
    RECT r{};
    GetPlayedAreaRect(v, r);
    // The right seat's pile runs towards the centre, so its first card lies on top.
    for (int k = 0; k < client::kHandSlots; ++k) {
        const CardSlot& s = Played(v)[v == 2 ? client::kHandSlots - 1 - k : k];
        if (s.visible)
            DrawFace(dc, r.left + s.x, r.top + s.y, s.card);
    }
}

void CCardArea::DrawDeck(plat::Dc& dc) const
{
    const RECT r = GetDeckRect();
    // Runs from the last slot down so that slot 0 is painted last and lies on top where cards
    // overlap.
    for (int i = client::kDeckSlots - 1; i >= 0; --i) {
        const CardSlot& s = Deck()[i];
        if (s.visible && !s.faceUp)
            DrawBack(dc, r.left + s.x, r.top + s.y, kDeckBack);
    }
}

void CCardArea::DrawKitty(plat::Dc& dc) const
{
    const RECT r = GetKittyRect();
    for (const CardSlot& s : Kitty()) {
        if (!s.visible)
            continue;
        // Small cards are drawn only as backs; a small card that is face up leaves its place
        // empty.
        if (!s.faceUp)
            DrawBack(dc, r.left + s.x, r.top + s.y, s.fullSize ? kFullBack : kDeckBack);
        else if (s.fullSize)
            DrawFace(dc, r.left + s.x, r.top + s.y, s.card);
    }
}

// Must run before any rectangle is asked for, because the model computes its geometry from the
// recorded size.
void CCardArea::SyncSize()
{
    const SIZE size = CTableBase::PictureSize(m_host.TableWnd());
    SetViewSize(size.cx, size.cy);
}

// Drawing into the back buffer clipped to the rectangle is the same as composing it off screen
// and copying the rectangle: nothing outside it changes.
void CCardArea::PaintAt(const RECT& rect, const std::function<void(plat::Dc&)>& draw,
                        bool background)
{
    plat::Wnd& wnd = m_host.TableWnd();
    wnd.UpdateWindow();
    {
        plat::Dc dc(wnd.BackBuffer());
        // The clip is set before anything is drawn, so callbacks may draw whole hands or piles
        // even if only a corner meets the rectangle.
        dc.SetClipRect(rect);
        if (background)
            m_host.DrawTableBackground(dc, rect);
        draw(dc);
    }
    wnd.ShowNow(rect);
}

void CCardArea::RepaintSeat(int v)
{
    if (v < 0 || v > kOwn)
        return;
    SyncSize();
    RECT r{};
    GetHandRect(v, r);
    // A face-up hand lies in a row outside the usual hand rectangle, so both places have to be
    // repainted.
    if (v != kOwn && IsHandFaceUp(v))
        r = UnionRects(r, client::GetFaceUpHandRect(v, ViewW(), ViewH(), CountHandCards(v)));
    // The background wipes everything in the rectangle, so overlapping neighbours come back first,
    // then the plates under the own hand, then the seat itself. An own hand met as a neighbour is
    // drawn a second time at the end, or this seat's cards would cover it.
    PaintAt(r, [&](plat::Dc& dc) {
        int a = -1;
        int b = -1;
        GetSeatOrientation(v, a, b);
        bool ownMet = false;
        for (const int across : {a, b}) {
            RECT other{};
            GetHandRect(across, other);
            if (RectsMeet(other, r)) {
                DrawHand(dc, across);
                ownMet = ownMet || across == kOwn;
            }
        }
        if (v == kOwn)
            for (const int plate : {0, 2})
                if (RectsMeet(m_host.GetPlateRect(plate), r))
                    m_host.DrawPlate(dc, plate);
        DrawHand(dc, v);
        if (ownMet)
            DrawHand(dc, kOwn); // the own hand stays on top
    });
}

void CCardArea::DrawPlayedArea(int v)
{
    if (v < 0 || v > kOwn)
        return;
    SyncSize();
    RECT r{};
    GetPlayedCardsRect(v, r);
    // Puts only this seat's pile over the background; other piles, deck, kitty and overlays are
    // redrawn by RepaintPlayedArea instead.
    if (!r.IsEmpty())
        PaintAt(r, [&](plat::Dc& dc) { DrawPlayedCards(dc, v); });
}

void CCardArea::RepaintPlayedArea(int v)
{
    if (v < 0 || v > kOwn)
        return;
    SyncSize();
    RECT r{};
    GetPlayedCardsRect(v, r);
    if (r.IsEmpty())
        return;
    // The seat's own pile is left out on purpose of the loop below, so this call takes its cards
    // off the screen and restores what they overlapped.
    PaintAt(r, [&](plat::Dc& dc) {
        for (int s = 0; s <= kOwn; ++s) {
            RECT other{};
            GetPlayedCardsRect(s, other);
            if (s != v && RectsMeet(other, r))
                DrawPlayedCards(dc, s);
        }
        if (RectsMeet(GetDeckRect(), r))
            DrawDeck(dc);
        if (RectsMeet(GetKittyRect(), r))
            DrawKitty(dc);
        m_host.DrawOverlays(dc, r);
    });
}

void CCardArea::ClearOtherPlayedAreas(int v)
{
    for (int s = 0; s <= kOwn; ++s)
        if (s != v && CountPlayedCards(s) > 0) {
            // Repaint before clearing: the rectangle to wipe comes from the cards still in the
            // slots. With v = 3, wiping seat 0 may redraw parts of seats 1 and 2, which then go in
            // their own turns.
            RepaintPlayedArea(s);
            ClearPlayedCards(s);
        }
}

int CCardArea::CanPlaySelection(int v, int leading)
{
    if (v != kOwn)
        return 0;
    const client::PlayCheck check = CheckSelection(v, leading);
    // A refusal returns 0 whatever the rules' value was. The overlay is switched only when its
    // state changes, since removing it repaints the whole view.
    if (check.refused) {
        if (!m_host.IsCannotThrowShown())
            m_host.ShowCannotThrow(true);
        return 0;
    }
    if (m_host.IsCannotThrowShown())
        m_host.ShowCannotThrow(false);
    return check.result;
}

int CCardArea::EnableExposeButtons()
{
    const int cards = ExposableCards();
    // Passed on even when no bit is set, so that the buttons of cards no longer exposable are
    // disabled too.
    m_host.SetExposeButtons(cards);
    return cards != 0 ? 1 : 0;
}

void CCardArea::PlayCardSound(const CardList& cards, int flags)
{
    // One card 49 or 9 anywhere in the list is enough to suppress the sound.
    if (!client::ListContains(cards, 49) && !client::ListContains(cards, 9))
        m_host.PlayGameSound(kSoundPlay, flags);
}
