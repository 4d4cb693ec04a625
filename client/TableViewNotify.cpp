/*
 * Applies the server's notifications to the card area, the seat panel, the side panel and the
 * table's own flags. A deal runs from OnGameStart, which clears the last one, through OnPlayStart
 * to repeated OnCardsPlayed and OnTrickTaken, and ends in OnGameResult. Messages name chairs while
 * the table draws by view position, so handlers convert between the two relative to the own chair.
 * Several handlers paint and pause between changes, which makes the order of their steps part of
 * what the player sees.
 */
#include <QPushButton>

#include "client/GameState.h"
#include "client/LiangPaiDlg.h"
#include "client/MainApp.h"
#include "client/ResultDlg.h"
#include "client/TableView.h"
#include "framework/RoomState.h"
#include "net/OxtLog.h"
#include "platform/core/Hold.h"
#include "platform/gui/WindowCalls.h"
#include "rules/CardRules.h"
#include "rules/GameMessages.h"

// The handlers of the server's game notifications and of the room being entered. The dispatcher
// checked each body's length; chairs, counts and cards are checked here before they index.

namespace msg = rules::msg;

namespace
{

constexpr int kOwn = 3;
constexpr int kSoundPlayShown = 2005;
constexpr int kSoundWatched = 2009;
constexpr int kSoundTrick = 2011;
constexpr int kSoundResult = 2012;
constexpr int kSoundExposed = 29018;
constexpr int kRaisedPauseMs = 500;
constexpr int kShownPauseMs = 2000;

bool IsChair(int chair)
{
    return chair >= 0 && chair < 4;
}

// n cards of a body from `offset`, at most 13 and never beyond the body; off-deck codes dropped.
client::CardList BodyCards(std::span<const std::uint8_t> body, std::size_t offset, int n)
{
    std::array<std::int32_t, client::kHandSlots> raw;
    raw.fill(-1);
    const int count = std::clamp(n, 0, client::kHandSlots);
    // A slot that cannot be read is set back to -1, the mark of an empty slot, so a short body
    // gives fewer cards and not stray values.
    for (int i = 0; i < count; ++i)
        if (!msg::GetI32(body, offset + 4 * static_cast<std::size_t>(i), raw[i]))
            raw[i] = -1;
    client::CardList out = client::SanitisedList(raw.data(), client::kHandSlots);
    for (std::int32_t& c : out)
        if (c > 51)
            c = -1;
    return out;
}

} // namespace

void CTableView::OnRoomEntered()
{
    if (!m_svc)
        return;
    m_area->SetSeat({OwnChair(), LookingOn(), RoomOptions()});
    m_area->SetViewSize(width(), height());
    m_seats.LoadSeatPlayers(m_svc->Room());
    // A watcher, or a player coming back to a running game, gets the table rebuilt from the game
    // state. Anyone else starts with the deck and the start button.
    if (LookingOn() || m_svc->IsResumingGame()) {
        const CGameState& state = m_svc->State();
        // The phase is derived here: it holds in an exposure room once there is a deal and as long
        // as the playing flag is not set.
        m_exposePhase = client::IsExposureRoom(RoomOptions()) && !state.IsNoDeal() &&
                        !(state.GetStateFlags() & CGameState::kFlagPlaying);
        m_area->RestoreFromSnapshot();
        m_seats.RefreshFromGameState(state, OwnChair(), RoomOptions());
        if (client::SidePanelSink* side = m_svc->SidePanel())
            side->RestoreFromGameState();
    } else {
        m_area->ShowDeck();
        ShowControl(Button(kIdStart), SW_SHOW);
    }
    if (LookingOn())
        ShowControl(Button(kIdAskSee), SW_SHOW);
    ShowAutoPlayButton();
    PaintNow();
}

void CTableView::ShowAutoPlayButton()
{
    if (!LookingOn())
        ShowControl(Button(kIdAutoPlay), SW_SHOW);
}

void CTableView::OnPlayerReady(std::span<const std::uint8_t> body)
{
    const int chair = msg::I32At(body, msg::Place::kChair);
    // The ready mark lies on the seat's played area: the last deal's trick makes way for it.
    const int v = CTableBase::ChairToViewPos(chair, OwnChair());
    // The position is checked because the chair comes from the message and indexes the played
    // areas.
    if (v >= 0 && v <= kOwn && m_area->CountPlayedCards(v) > 0) {
        m_area->RepaintPlayedArea(v);
        m_area->ClearPlayedCards(v);
    }
    m_seats.MarkReady(chair, OwnChair());
}

void CTableView::OnPlayerSeated(const fw::PlayerRecord&)
{
    if (m_svc)
        m_seats.ReloadSeatPlayers(m_svc->Room());
}

void CTableView::OnPlayerLeft(const fw::PlayerRecord& record)
{
    // The record is cleared only after this call.
    if (m_svc)
        m_seats.ReloadSeatPlayers(m_svc->Room(), record.chair);
}

void CTableView::OnRandomSeated()
{
    if (m_svc)
        m_seats.ReloadSeatPlayers(m_svc->Room());
}

void CTableView::OnTableChanged(std::span<const std::uint8_t>)
{
    if (m_svc)
        m_seats.ReloadSeatPlayers(m_svc->Room());
}

void CTableView::OnGameStart()
{
    if (!m_svc)
        return;
    // This applies to a watcher only: the result still open from the last deal is closed before
    // the new one is set up. A player's result is left alone here.
    if (LookingOn() && m_result) {
        NewGameReset();
        m_result->EndDialog(1);
        m_result.reset();
    }
    m_area->SetSeat({OwnChair(), LookingOn(), RoomOptions()});
    m_exposePhase = false;
    m_playStarted = false;
    m_seats.ResetSeats();
    m_seats.ClearReady();
    m_area->NewDeal();
    // This also sets both holders of the table to -1. The side panel keeps its own holders, which
    // are reset separately below.
    RepaintMarksArea();
    PaintNow();
    if (client::SidePanelSink* side = m_svc->SidePanel()) {
        side->SetSheepHolder(-1);
        side->SetPigHolder(-1);
        side->RedrawHeaders();
        side->ClearTakenCards();
    }
}

void CTableView::OnGameResult(std::span<const std::uint8_t> body)
{
    rules::GameResultRecord result;
    // A record that cannot be read is dropped before ResetTable, so the table stays as it was.
    if (!m_svc || !result.Read(body)) {
        OxtLogWrite("game result dropped: %zu bytes", body.size());
        return;
    }
    // The loop below skips seats without hand cards, so it depends on ResetTable leaving the hands
    // in place. The result ordering is set before the paint because OnDraw places the kitty by it.
    ResetTable();
    m_area->SetResultOrdering(1);
    m_area->SetDealOpened(0);
    PaintNow();
    // The hands still held are shown face up, from the chairs' remaining cards.
    const int own = OwnChair();
    for (int v = 0; v <= kOwn; ++v) {
        const int chair = CTableBase::ViewPosToChair(v, own);
        if (!IsChair(chair) || m_area->CountHandCards(v) == 0)
            continue;
        // The record lists hands by chair and the card area by view position, hence both indexes
        // in this loop.
        const client::CardList cards = client::SanitisedList(result.remainingHands[chair], 13);
        m_area->SetHandCards(v, cards);
        m_area->SortHand(v);
        m_area->SetHandFaceDown(v, 0);
        m_area->RepaintSeat(v);
    }
    // Names are collected by view position but points by chair; LayOutResult gets both, together
    // with the own chair.
    std::array<std::string, 4> names;
    std::array<int, 4> points{};
    for (int v = 0; v <= kOwn; ++v)
        names[v] = m_seats.GetSeatName(v);
    for (int c = 0; c < 4; ++c)
        points[c] = m_svc->State().GetPoints(c);
    // A new result replaces the last one, which is freed first.
    m_result.reset();
    m_result = std::make_unique<CResultDlg>(*this, m_svc->SkinDir(),
                                            client::LayOutResult(result, names, points, own));
    m_result->Open(width(), height());
    PlayGameSound(kSoundResult, CMainApp::kSoundBackground);
}

void CTableView::OnTrickTaken(std::span<const std::uint8_t> body)
{
    const int winner = msg::I32At(body, msg::TrickTaken::kWinner);
    if (!m_svc || !IsChair(winner))
        return;
    // Each score goes to the seat's plate and into the game state, from which OnGameResult later
    // takes the points.
    for (int c = 0; c < 4; ++c) {
        const int score = msg::I32At(body, msg::TrickTaken::kPoints + 4 * static_cast<std::size_t>(c));
        m_seats.SetSeatScore(c, OwnChair(), score);
        m_svc->State().SetPoints(c, score);
    }
    PlayGameSound(kSoundTrick, CMainApp::kSoundWait);
    for (int v = 0; v <= kOwn; ++v)
        m_seats.RedrawPlate(v);
    // TakeTrick gets the chair from the message, unlike FlyTrickScoringCards, which OnCardsPlayed
    // calls with a view position.
    m_area->TakeTrick(winner);
    // From the first taken trick until the table is reset a player may look back.
    if (!LookingOn())
        for (const int id : {kIdLastTrick, kIdPoints})
            ShowControl(Button(id), SW_SHOW);
}

void CTableView::OnSeeCardsPermission(std::span<const std::uint8_t> body)
{
    // Only a refusal addressed to this watcher goes further; a grant, or an answer for another
    // user, changes nothing here.
    if (!m_svc || !LookingOn() ||
        msg::I32At(body, msg::SeeCardsPermission::kLookerOn) != m_svc->Room().GetUserId() ||
        msg::I32At(body, msg::SeeCardsPermission::kAllowed) != 0)
        return;
    if (m_area->IsHandFaceUp(kOwn)) {
        m_area->SetHandFaceDown(kOwn, 1);
        m_area->RepaintSeat(kOwn);
    }
    PlayGameSound(kSoundWatched, CMainApp::kSoundBackground);
}

void CTableView::OnCardsPlayed(std::span<const std::uint8_t> body)
{
    using L = msg::CardsPlayed;
    const int own = OwnChair();
    const int p = CTableBase::ChairToViewPos(msg::I32At(body, L::kChair), own);
    const int n = CTableBase::ChairToViewPos(msg::I32At(body, L::kNextChair), own);
    const int count = msg::I32At(body, L::kCount);
    // Nothing has been changed up to here, so a dropped message leaves clock, buttons and cards as
    // they were. A count of zero passes.
    if (!m_svc || !IsChair(own) || p < 0 || p > kOwn || n < 0 || n > kOwn || count < 0 ||
        count > L::kMaxCards) {
        OxtLogWrite("play notification dropped: a chair or count off the table");
        return;
    }
    const bool trickDone = msg::I32At(body, L::kTrickComplete) != 0;
    const bool opens = msg::I32At(body, L::kOpensTrick) == 1;
    const client::CardList cards = BodyCards(body, L::kCards, count);
    // 1-2: the clock goes to the next seat.
    KillPlayTimers();
    ShowPlayButton(false);
    m_seats.RedrawClock(p);
    m_seats.SetTurn(n, m_svc->State().GetTurnSeconds());
    // After a complete trick the next seat is its winner, who leads; the same n receives the
    // flying scoring cards below.
    m_seats.SetLeading(trickDone);
    // 3-4: the trick's suit.
    if (opens) {
        m_area->SetLedCards(cards, msg::I32At(body, L::kPlayType));
        // The suit is worked out only for the opening play and kept in m_trickSuit, because the
        // trick is completed by a later message. An empty first slot gives -1.
        m_trickSuit = cards[0] >= 0 ? CCardRules().EffectiveSuit(cards[0], m_area->GetTrump(),
                                                                 m_area->GetLevel())
                                    : -1;
    }
    // The suit is marked as led only once the trick is complete, and the range check keeps other
    // values from indexing the four marks.
    if (trickDone && m_trickSuit >= 0 && m_trickSuit < 4)
        m_area->Marks().suitsLed[m_trickSuit] = 1;
    // 5: the player's hand keeps the rest; a face-up hand shows the played cards raised first.
    client::CardList rest;
    // In a face-up hand the played cards can be picked out: they are raised and stay visible for
    // half a second before the hand closes up. A face-down hand has its remainder worked out by a
    // separate call.
    if (m_area->IsHandFaceUp(p)) {
        m_area->GetRemainingCards(p, rest, cards);
        m_area->SelectCards(p, cards);
        m_area->RepaintSeat(p);
        plat::PauseWithHold(kRaisedPauseMs);
    } else {
        m_area->GetHiddenRemainder(p, rest, cards);
    }
    // The size of the hand comes from the message and not from the cards found in it, clamped to
    // what a hand can hold.
    m_area->SetHandCentred(p, std::clamp(msg::I32At(body, L::kCardsLeft), 0, client::kHandSlots), rest);
    m_area->SortHand(p);
    m_area->RepaintSeat(p);
    // 6-8: the played area, and a complete trick's scoring cards to the winner.
    if (opens)
        m_area->ClearOtherPlayedAreas(p);
    m_area->RepaintPlayedArea(p);
    m_area->SetPlayedCards(p, count, cards);
    m_area->DrawPlayedArea(p);
    m_area->PlayCardSound(cards, CMainApp::kSoundWait);
    if (trickDone) {
        // The copy must follow SetPlayedCards, or the last trick would lack the play that
        // completed it.
        m_area->CopyPlayedToLastTrick();
        m_area->FlyTrickScoringCards(n);
    }
    // 9: the own turn; the last card goes by itself once the left seat is empty.
    if (n == kOwn && !LookingOn()) {
        FlashIfInactive();
        if (!OwnHandHasCards())
            return;
        // After a complete trick a one-second timer is started and the play button is not shown at
        // once, so the finished trick stays in view for a moment.
        if (trickDone) {
            SetTimer(kTimerClearTrick, 1000);
        } else {
            ShowPlayButton(true);
            if (m_area->CountHandCards(0) == 0) {
                // The whole hand is selected first because PlaySelectedCards works on the
                // selection.
                client::CardList all;
                m_area->GetHandCards(kOwn, all);
                m_area->SelectCards(kOwn, all);
                PlaySelectedCards();
            }
        }
    }
    // 10-12.
    m_area->SetDealOpened(1);
    m_area->SetTableOpened(1);
    for (const int card : {49, 9})
        if (client::ListContains(cards, card))
            MarkSpecialHolder(p, card);
    if (m_cannotThrow)
        ShowCannotThrow(false);
}

void CTableView::OnShowPlayerCards(std::span<const std::uint8_t> body)
{
    using L = msg::CardsPlayed;
    const int p = CTableBase::ChairToViewPos(msg::I32At(body, L::kChair), OwnChair());
    const int count = msg::I32At(body, L::kCount);
    if (p < 0 || p > kOwn || count < 0 || count > L::kMaxCards)
        return;
    // This only lays the cards on the table: the seat's hand, the clock and the turn stay
    // untouched. The pause at the end keeps them in view for two seconds.
    m_area->ClearOtherPlayedAreas(p);
    m_area->RepaintPlayedArea(p);
    m_area->SetPlayedCards(p, count, BodyCards(body, L::kCards, count));
    m_area->DrawPlayedArea(p);
    PlayGameSound(kSoundPlayShown, CMainApp::kSoundBackground);
    plat::PauseWithHold(kShownPauseMs);
}

void CTableView::OnWatchedHand(std::span<const std::uint8_t> body)
{
    using L = msg::WatchedHand;
    const int count = msg::I32At(body, L::kCount);
    if (!LookingOn() || msg::I32At(body, L::kChair) != OwnChair() || count < 0 || count > L::kMaxCards)
        return;
    m_area->SetHandCards(kOwn, BodyCards(body, L::kCards, count));
    // The counts differ when BodyCards dropped a code. With 13 announced and one of them off the
    // deck, 12 are held and the hand keeps the order it came in.
    if (m_area->CountHandCards(kOwn) == count)
        m_area->SortHand(kOwn);
    m_area->SetHandFaceDown(kOwn, 0);
    m_area->RepaintSeat(kOwn);
    PlayGameSound(kSoundWatched, CMainApp::kSoundBackground);
}

void CTableView::OnTrumpCalled(std::span<const std::uint8_t>)
{
    m_area->ShowTrumpCall();
}

void CTableView::OnBankerDecided(std::span<const std::uint8_t>)
{
    if (!m_svc)
        return;
    m_seats.SetBankerTurn(m_svc->State(), OwnChair());
    PaintNow();
}

void CTableView::OnPlayStart()
{
    if (!m_svc)
        return;
    // The timer and its handle go together, and the card area is told as well: it gets the stalled
    // timer's handle unchanged and 0 for the exposure timer.
    if (m_exposeTimer != 0) {
        KillTimer(CCardArea::kExposeTimer);
        m_exposeTimer = 0;
        m_area->SetTimerHandles(m_stalledTimer, 0);
    }
    const CGameState& state = m_svc->State();
    if (client::IsExposureRoom(RoomOptions())) {
        // In an exposure room the clock stood at the centre. That place is redrawn before the
        // position changes, and then the first leader gets the full turn time. Other rooms simply
        // start the turn clock.
        m_seats.RedrawClock(client::kCentrePos);
        m_seats.Clock().seconds = state.GetTurnSeconds();
        // The first leader moves, also when the cards are still being dealt and the exposure
        // clock never started.
        m_seats.Clock().turnPos = CTableBase::ChairToViewPos(state.GetFirstLeader(), OwnChair());
        m_seats.SetLeading(true);
        m_exposePhase = false;
        if (state.GetFirstLeader() == OwnChair())
            FlashIfInactive();
    } else {
        StartTurnClock();
    }
    // Set before OnMyTurn, since the card area can ask for it through PlayStarted().
    m_playStarted = true;
    CloseExposeBar();
    // ShowWaitOverlay put the banner up; the start of play takes it down, and the repaint is
    // spared when it was not shown.
    if (m_waitOverlay) {
        m_waitOverlay = false;
        PaintNow();
    }
    m_area->OnMyTurn();
}

void CTableView::OnCardsExposed(std::span<const std::uint8_t> body)
{
    using L = msg::Expose;
    const int chair = msg::I32At(body, msg::Place::kChair);
    const int own = OwnChair();
    const int count = msg::I32At(body, L::kCount);
    const bool shown = msg::I32At(body, L::kShown) != 0;
    std::array<int, L::kMaxCards> indexes{};
    bool valid = IsChair(chair) && IsChair(own) && count >= 0 && count <= L::kMaxCards;
    // All cards are checked before the first mark is set, so one bad card drops the whole message
    // and never leaves half of it on the table. A bad count keeps the loop from running, which
    // protects the fixed-size array.
    for (int k = 0; valid && k < count; ++k) {
        indexes[k] =
            CCardRules::ExposureIndex(msg::I32At(body, L::kCards + 4 * static_cast<std::size_t>(k)));
        valid = indexes[k] >= 0;
    }
    if (!valid) {
        OxtLogWrite("exposure notification dropped: chair %d, %d cards", chair, count);
        return;
    }
    auto& table = m_area->Marks().table;
    // A shown exposure is recorded as 2 under the chair that made it. One that is not shown is
    // recorded as 1 under the own chair, and DrawExposedCards leaves it out.
    for (int k = 0; k < count; ++k)
        table[shown ? chair : own][indexes[k]] = shown ? 2 : 1;
    if (shown) {
        // The count is taken anew from the first four slots and not added to, so a repeated
        // message does not count twice. It must be stored before the repaint, because
        // ExposeMarkRect takes the strip's length from it: two shown cards give two cells.
        table[chair][8] =
            static_cast<int>(std::count(table[chair].begin(), table[chair].begin() + 4, 2));
        RepaintRect(ExposeMarkRect(CTableBase::ChairToViewPos(chair, own)));
    }
    if (m_area->EnableExposeButtons() == 0)
        CloseExposeBar();
    if (shown)
        PlayGameSound(kSoundExposed, CMainApp::kSoundBackground);
}
