#pragma once

#include <array>
#include <functional>
#include <string>

#include "client/CardAreaLogic.h"
#include "client/CardAreaPictures.h"
#include "platform/gui/Bitmap.h"

class CGameState;

namespace plat
{
class Dc;
}

namespace client
{
class CardAreaHost;
}

// Holds and draws every card of the table: the model (slots, checks, deal and flight state) it
// derives, the pictures it owns, and the repaints that show a change before they return. The
// table view owns the area and lends it the deal state and itself as the host.
class CCardArea : public client::CardAreaLogic
{
public:
    static constexpr int kDealTimer = 123;
    static constexpr int kDealPeriodMs = 15;
    static constexpr int kKittyTimer = 3;
    static constexpr int kKittyMs = 3000;
    static constexpr int kLastTrickTimer = 4;
    static constexpr int kTakenTimer = 6;
    static constexpr int kShowMs = 2000;
    static constexpr int kStalledTimer = 11;
    static constexpr int kExposeTimer = 12;

    // Loads the pictures from the card-resource library at `library` (empty: the hall's folder).
    CCardArea(const CGameState& state, client::CardAreaHost& host, std::string library = {});

    void LoadExtraBitmaps();
    const plat::Bitmap& FaceImage(int imageIndex) const;
    const plat::Bitmap& OwnBitmap(int id) const; // 267, 268, 269

    // Drawing into a given context; the caller has drawn the background.
    void DrawHand(plat::Dc& dc, int v) const;
    void DrawPlayedCards(plat::Dc& dc, int v) const;
    void DrawDeck(plat::Dc& dc) const;
    void DrawKitty(plat::Dc& dc) const;

    // Painting at once.
    void RepaintSeat(int v);
    void DrawPlayedArea(int v);
    void RepaintPlayedArea(int v);
    void ClearOtherPlayedAreas(int v);

    int CanPlaySelection(int v, int leading);
    int EnableExposeButtons();
    void PlayCardSound(const client::CardList& cards, int flags);

    // The scoring cards of a complete trick fly to the winner's column; blocks while they fly.
    void FlyTrickScoringCards(int v);
    // False when the card did not fly: the panel shows it already or the column is full.
    bool FlyCardToPanel(int v, int slot, int card);
    void FlyStep();
    void LandFlyingCard();

    void ShowTakenCards();
    void ShowLastTrick();
    // The trump-game path.
    void ShowKitty();
    void ShowTrumpCall();
    void ShowRepeatedCard(int v, int card, int count);
    void HideTrumpButtons();
    void BuryKitty();

    // Dealing and restoring.
    void NewDeal();
    void StartDeal();
    void DealStep();
    void OnDealFinished();
    void RedrawDeckTop(int dealt);
    void DrawDealtCard(int v, int slot);
    void OnMyTurn();
    void RestoreFromSnapshot();

    void SetTimerHandles(int stalled, int exposure);
    void KillTimers();

private:
    // Composes `rect` in the table view's back buffer over the table background, then shows it.
    void PaintAt(const RECT& rect, const std::function<void(plat::Dc&)>& draw,
                 bool background = true);
    void DrawCard(plat::Dc& dc, int x, int y, const plat::Bitmap& image, int w, int h) const;
    void DrawFace(plat::Dc& dc, int x, int y, int card) const;
    // One of the backs 28788-28792, at its size.
    void DrawBack(plat::Dc& dc, int x, int y, int image) const;
    static SIZE BackSize(int image);
    void SyncSize();
    void ShowDisplay(const Seats& display, int timer);
    bool IsOwnTurnToPlay(int chair) const;
    void PreselectAndRepaint();

    const CGameState& m_state;
    client::CardAreaHost& m_host;
    client::CardAreaPictures m_pictures;     // faces 28600-28653, masks, backs 28785-28792
    std::array<plat::Bitmap, 54> m_ownFaces; // the program's own pictures of three faces
    std::array<plat::Bitmap, 3> m_own;       // 267-269
    bool m_extraLoaded = false;              // backs are drawn once the skin asked for them
    int m_stalledTimer = 0;
    int m_exposeTimer = 0;
};
