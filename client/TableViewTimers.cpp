#include <algorithm>

#include <QPushButton>

#include "client/GameSender.h"
#include "client/GameState.h"
#include "client/LiangPaiDlg.h"
#include "client/MainApp.h"
#include "client/ResultDlg.h"
#include "client/TableView.h"
#include "framework/RoomState.h"
#include "platform/gui/SkinLib.h"
#include "platform/gui/WindowCalls.h"
#include "rules/GameMessages.h"

// The turn clock, the automatic play, the table's timers and the per-deal states of the view.

namespace
{

constexpr int kOwn = 3;
constexpr int kStalledMs = 5000;
constexpr int kExposeMs = 1000;
constexpr int kStalledGapS = 4;
constexpr int kExposeGapS = 1;
constexpr int kClearTrickMs = 1000;
constexpr int kSoundTrickCleared = 2006;

} // namespace

void CTableView::OnTimer(UINT_PTR id)
{
    if (id == ClockTimerId() && id != 0) {
        // The own clock holds while the automatic-play warning is up.
        if (m_svc && m_svc->State().IsAutoPlayWarningUp() && m_seats.GetTurn() == kOwn)
            return;
        const client::TickOutcome tick =
            client::TurnClockTick(m_seats.Clock(), m_svc ? m_svc->State().GetTurnSeconds() : 0,
                                  m_svc && m_svc->IsNoHallMode());
        if (!tick.counted)
            return;
        m_seats.RepaintClock();
        if (tick.sound)
            PlayGameSound(tick.sound, CMainApp::kSoundBackground);
        if (tick.autoPlay)
            AutoPlay();
        return;
    }
    switch (id) {
    case CCardArea::kKittyTimer:
        KillTimer(id);
        RepaintRect(m_area->GetKittyRect());
        return;
    case CCardArea::kLastTrickTimer:
    case CCardArea::kTakenTimer:
        KillTimer(id);
        PaintNow();
        return;
    case kTimerClearTrick:
        KillTimer(id);
        OnClearTrickTimer();
        return;
    case kTimerAskSee:
        KillTimer(id);
        if (QPushButton* ask = Button(kIdAskSee))
            ask->setEnabled(true);
        return;
    case CCardArea::kStalledTimer:
        OnStalledTimer();
        return;
    case CCardArea::kExposeTimer:
        OnExposeTimer();
        return;
    case CCardArea::kDealTimer:
        m_area->DealStep();
        return;
    default:
        return; // not the table's
    }
}

void CTableView::AutoPlay()
{
    client::AutoInput in;
    in.lookingOn = LookingOn();
    in.noHall = m_svc && m_svc->IsNoHallMode();
    in.gameRunning = GameRunning();
    in.exposePhase = m_exposePhase;
    in.turnPos = m_seats.GetTurn();
    switch (client::DecideAutoPlay(in)) {
    case client::AutoAction::kNone:
        return;
    case client::AutoAction::kExposeTimer:
        // The centre clock counts only while the exposure time runs, restored deals included.
        m_exposePhase = true;
        m_exposeTimer = static_cast<int>(SetTimer(CCardArea::kExposeTimer, kExposeMs));
        m_area->SetTimerHandles(m_stalledTimer, m_exposeTimer);
        return;
    case client::AutoAction::kStalledTimer:
        m_stalledTimer = static_cast<int>(SetTimer(CCardArea::kStalledTimer, kStalledMs));
        m_area->SetTimerHandles(m_stalledTimer, m_exposeTimer);
        return;
    case client::AutoAction::kPlayOwn:
        break;
    }
    // A play start may come while the cards are still being dealt: the hand is not whole yet.
    // The clock keeps its last second, so the next tick after the deal plays.
    if (m_area->Deal().timerId != 0) {
        m_seats.Clock().seconds = std::max(m_seats.Clock().seconds, 1);
        return;
    }
    m_area->SelectNone(kOwn);
    if (!m_seats.IsLeading()) {
        client::CardList hint;
        m_area->ChooseAutoPlay(hint);
        m_area->SelectCards(kOwn, hint);
    } else {
        m_area->SelectAutoLead();
    }
    UpdatePlayButton();
    PlaySelectedCards();
    if (!m_seats.IsAutoMode() && m_svc)
        m_svc->State().OnAutoPlayed();
}

// Zeroing the handles matters as much as killing the timers: both report handlers take 0 as not
// armed, so a tick that still arrives does nothing.
void CTableView::KillPlayTimers()
{
    m_area->KillTimers();
    m_stalledTimer = 0;
    m_exposeTimer = 0;
}

// Reports the player whose time has run out, but only while the clock stands at 0 and the user is
// not just looking on. The gap is marked only after a report was sent, so a tick turned down here
// does not delay the next one.
void CTableView::OnStalledTimer()
{
    if (!m_reports.Due(kStalledGapS))
        return;
    // A negative chair means there is nobody to report.
    const int chair = client::StalledChair(OwnChair(), m_seats.GetTurn());
    if (m_stalledTimer == 0 || !GameRunning() || LookingOn() || m_seats.Clock().seconds != 0 ||
        chair < 0)
        return;
    m_svc->Sender().SendTimeoutReport(chair);
    m_reports.Mark();
}

// Unlike the stalled handler this marks the gap even when nothing was sent, as for a looker-on or
// a clock that still has seconds left.
void CTableView::OnExposeTimer()
{
    if (!m_reports.Due(kExposeGapS) || m_exposeTimer == 0 || !GameRunning())
        return;
    if (!LookingOn() && m_seats.Clock().seconds == 0)
        m_svc->Sender().SendAutoPlayTimeout();
    m_reports.Mark();
}

void CTableView::OnClearTrickTimer()
{
    if (!OwnHandHasCards() || !m_area->IsTrickComplete())
        return;
    PlayGameSound(kSoundTrickCleared, CMainApp::kSoundBackground);
    ClearFinishedTrick();
    ShowPlayButton(true);
}

void CTableView::ClearFinishedTrick()
{
    m_area->ClearOtherPlayedAreas(kOwn);
    m_area->RepaintPlayedArea(kOwn);
    m_area->ClearPlayedCards(kOwn);
}

void CTableView::StartTurnClock()
{
    if (!m_svc)
        return;
    // When the play began while the cards were still being dealt, the play start and the plays
    // since have set whose turn it is: the deal's end only lets the clock run. Starting it over
    // would put an exposure room back into its exposure time for good.
    if (m_playStarted && m_area->Deal().timerId == 0 && m_seats.GetTurn() != client::kCentrePos) {
        m_seats.RunClock();
        return;
    }
    // The ordinary start, set up from the game state, the own chair and the room's options.
    m_seats.StartTurnClock(m_svc->State(), OwnChair(), RoomOptions());
}

// Asks for attention only when the player has to act in person, so neither for a looker-on nor in
// auto mode.
void CTableView::FlashIfInactive()
{
    if (!m_svc || m_svc->IsMainWindowActive() || LookingOn() || m_seats.IsAutoMode())
        return;
    m_svc->FlashMainWindow();
}

bool CTableView::IsPlayAllowed()
{
    // The area is told whether this is a lead (1) or a follow (0); any result but 0 allows the
    // play.
    return m_area->CanPlaySelection(kOwn, m_seats.IsLeading() ? 1 : 0) != 0;
}

void CTableView::ShowPlayButton(bool show)
{
    QPushButton* play = m_controls[client::kCtlPlay];
    // The button stands where the own played cards lie: a finished trick goes first.
    if (show && m_area->CountPlayedCards(kOwn) > 0 && m_area->IsTrickComplete())
        ClearFinishedTrick();
    const bool resultShown = m_result && m_result->isVisible();
    const client::ButtonState s =
        client::PlayButtonState(LookingOn(), show, resultShown, show && IsPlayAllowed());
    if (!s.visible)
        ShowControl(play, SW_HIDE);
    else
        ShowControl(play, SW_SHOW);
    play->setEnabled(s.enabled);
}

// Call after each change of the selection. It never shows or hides the button, and a hidden one is
// left disabled.
void CTableView::UpdatePlayButton()
{
    QPushButton* play = m_controls[client::kCtlPlay];
    play->setEnabled(play->isVisible() && IsPlayAllowed());
}

void CTableView::ShowBuryButton(bool show)
{
    QPushButton* bury = m_controls[client::kCtlBury];
    const bool visible = !LookingOn() && show;
    ShowControl(bury, visible ? SW_SHOW : SW_HIDE);
    // Enabled only with exactly kKittySlots cards selected, one more or less disables it. The
    // count is taken at the time of the call, so a later selection needs a new one.
    bury->setEnabled(visible && m_area->CountSelected(kOwn) == client::kKittySlots);
}

void CTableView::ResetTable()
{
    StopSecondTimer();
    m_seats.HideClock();
    KillPlayTimers();
    ShowPlayButton(false);
    ShowBuryButton(false);
    for (const int id : {kIdKitty, kIdLastTrick, kIdPoints})
        ShowControl(Button(id), SW_HIDE);
    m_seats.ClearInGameAndReady();
}

// Brings the view back to the state before a deal. A running game is left untouched, so a late
// call cannot wipe cards in play.
void CTableView::NewGameReset()
{
    if (GameRunning())
        return;
    m_autoOverlay = false;
    m_area->Marks() = client::ExposureMarks{};
    m_area->ShowDeck();
    m_area->ResetPlayedAreas();
    m_area->ResetHands();
    m_area->ClearKitty();
    m_area->LayoutDeck();
    m_area->ShowDeck();
    m_seats.ClearTurn();
    m_seats.ClearMarksAndScores();
    // The field is addressed by its byte offset in the snapshot, so moving or retyping baseStake
    // affects this call.
    if (m_svc)
        m_svc->State().Set(offsetof(CGameState::Snapshot, baseStake), 0);
    RepaintMarksArea();
    if (!LookingOn()) {
        ShowControl(m_controls[client::kCtlPlay], SW_HIDE);
        ShowControl(m_controls[client::kCtlStart], SW_SHOW);
    }
    PaintNow();
    // The panel is optional: without a service or a panel the reset ends with the repaint.
    if (client::SidePanelSink* side = m_svc ? m_svc->SidePanel() : nullptr) {
        side->SetSheepHolder(-1);
        side->SetPigHolder(-1);
        side->RedrawHeaders();
        side->ClearTakenCards();
    }
}

void CTableView::ShowExposeBar()
{
    if (m_exposeBar || LookingOn())
        return; // one bar at a time, and none for a looker-on
    m_exposeBar = std::make_unique<CLiangPaiDlg>(*this, m_svc ? m_svc->SkinDir() : std::string());
    m_exposeBar->Open(width(), height());
}

void CTableView::CloseExposeBar()
{
    if (!m_exposeBar)
        return;
    // A bar may end from its own button's road: the platform frees it once back in the loop.
    CLiangPaiDlg* bar = m_exposeBar.release();
    // release() has already emptied m_exposeBar, so a second call made while the bar closes
    // returns at once, and ShowExposeBar could open a new one.
    bar->EndDialog(1);
    // Must be set before DestroyWindow, since nothing here owns the bar any more.
    bar->SetDeleteOnDestroy(true);
    bar->DestroyWindow();
}

void CTableView::SetExposeButtons(int cards)
{
    if (m_exposeBar)
        m_exposeBar->EnableCards(cards);
}

void CTableView::SendExpose(std::span<const int> cards, bool shown)
{
    if (!m_svc || LookingOn())
        return;
    m_svc->Sender().SendExpose(client::ExposeRequestBody(m_svc->Room(), cards, shown));
}

// Uses the same body as an exposure, with no cards and shown false. Unlike SendExpose it does not
// leave out lookers-on.
void CTableView::SendDealDone()
{
    if (m_svc)
        m_svc->Sender().SendDealDone(client::ExposeRequestBody(m_svc->Room(), {}, false));
}
