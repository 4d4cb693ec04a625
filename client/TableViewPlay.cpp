/*
 * Sends the selected cards to the server and shows the accepted play on the table; when the two
 * disagree, it fetches the whole game state again. The card area holds the selection, so a
 * replacement from the server is selected there and takes the same road as the user's own choice.
 * An accepted play passes to the drawing step, which relies on those cards still being selected.
 * The button handlers share the service pointer and act only when the user's role and the table's
 * state allow it.
 */
#include <cstdio>

#include <QPushButton>

#include "client/GameChatLines.h"
#include "client/GameSender.h"
#include "client/GameState.h"
#include "client/MainApp.h"
#include "client/ServerNotify.h"
#include "client/TableView.h"
#include "framework/RoomState.h"
#include "net/OxtLog.h"
#include "platform/gui/WindowCalls.h"
#include "rules/CardRules.h"
#include "rules/GameMessages.h"

// The road of the own play to the server and onto the table, the resynchronisation after a play
// the server would not take, and the table's buttons.

namespace
{

// A view position, not a chair number; server chairs go through ChairToViewPos before they are
// compared with it.
constexpr int kOwn = 3;
constexpr int kSoundClick = 29010;
constexpr int kSoundReplaced = 2005;
constexpr int kSoundPig = 29016;
constexpr int kSoundSheep = 29017;
constexpr int kNoticeColour = 2906200;
constexpr int kAskSeeMs = 15000;

} // namespace

// Each pass reads the selection afresh from the card area, sends it and lets NextPlayStep decide.
// Only a replacement leads to another pass; the other outcomes return.
void CTableView::PlaySelectedCards()
{
    if (!m_svc)
        return;
    int replacements = 0;
    for (;;) {
        client::CardList selection;
        if (LookingOn() || !IsPlayAllowed() || m_area->GetSelectedCards(kOwn, selection) == 0) {
            // The server's own choice failing the table's check cannot be played either.
            if (replacements > 0)
                ResyncGameState();
            return;
        }
        const bool leading = m_seats.IsLeading();
        client::CardList replaced;
        client::ClearCardList(replaced);
        // Starts outside 0..3, so an accepted play that leaves it unset fails the range check
        // below and causes a fetch instead of a wrong turn.
        int next = -1;
        int leads = 0;
        const bool accepted = m_svc->Sender().SendPlayCards(selection, replaced, next, leads);
        switch (client::NextPlayStep(accepted, replaced, replacements)) {
        case client::PlayStep::kAccepted:
            if (next < 0 || next > 3) {
                OxtLogWrite("play accepted with next chair %d; the table is fetched again", next);
                ResyncGameState();
                return;
            }
            // Only a lead sets the trick's suit, taken from its first card; a following play keeps
            // the earlier one. It must be set before ShowOwnPlay, which reads it.
            if (leading)
                m_trickSuit = CCardRules().EffectiveSuit(selection[0], m_area->GetTrump(),
                                                         m_area->GetLevel());
            ShowOwnPlay(selection, next, leads);
            return;
        case client::PlayStep::kResync:
            ResyncGameState();
            return;
        case client::PlayStep::kReplace:
            break;
        }
        ++replacements;
        const client::CardList chosen = client::AdjustReplacement(
            client::SanitisedList(replaced.data(), client::kHandSlots), selection,
            [this](int card) {
                return m_area->IsSpecialCardExposed(CCardRules::ExposureIndex(card));
            });
        // The refused cards are deselected first, or they would stay selected beside the
        // replacement and be sent again with it.
        m_area->SelectNone(kOwn);
        m_area->SelectCards(kOwn, chosen);
        m_area->RepaintSeat(kOwn);
        PlayGameSound(kSoundReplaced, CMainApp::kSoundWait);
    }
}

// Expects the played cards to be still selected. A nonzero `leads` means that the player at chair
// `next` opens a new trick, so this play ended the current one.
void CTableView::ShowOwnPlay(const client::CardList& played, int next, int leads)
{
    KillPlayTimers();
    ShowPlayButton(false);
    client::CardList rest;
    // The unselected cards are what remains: with 13 in hand and 2 selected, 11 are laid out
    // again. This has to be read before the hand is replaced.
    const int left = m_area->GetUnselectedCards(kOwn, rest);
    m_area->SetHandCentred(kOwn, left, rest);
    m_area->RepaintSeat(kOwn);
    m_area->PlayCardSound(played, CMainApp::kSoundBackground);
    m_area->SetPlayedCards(kOwn, client::CountCards(played), played);
    m_area->DrawPlayedArea(kOwn);
    m_seats.RedrawClock(kOwn);
    const int nextPos = CTableBase::ChairToViewPos(next, OwnChair());
    m_seats.SetTurn(nextPos, m_svc->State().GetTurnSeconds());
    m_seats.SetLeading(leads != 0);
    // The suit indexes suitsLed, so values outside 0..3 are skipped; a finished trick of suit 2
    // sets suitsLed[2].
    if (leads && m_trickSuit >= 0 && m_trickSuit < 4)
        m_area->Marks().suitsLed[m_trickSuit] = 1;
    // If the own seat plays next and still has cards, the finished trick stays for one second;
    // OnClearTrickTimer then removes it and shows the play button.
    if (nextPos == kOwn && !LookingOn() && OwnHandHasCards())
        SetTimer(kTimerClearTrick, 1000);
    if (leads) {
        m_area->CopyPlayedToLastTrick();
        m_area->FlyTrickScoringCards(nextPos);
    }
    for (const int card : {49, 9})
        if (client::ListContains(played, card))
            MarkSpecialHolder(kOwn, card);
    if (m_cannotThrow)
        ShowCannotThrow(false);
}

// Card 49 takes the pig branch and any other card the sheep branch, so callers must pass only
// these special cards. The sound is played in every room, the holder marks need the
// kRoomHeartsRemap option.
void CTableView::MarkSpecialHolder(int viewPos, int card)
{
    const bool pig = card == 49;
    PlayGameSound(pig ? kSoundPig : kSoundSheep, CMainApp::kSoundWait);
    if (!(RoomOptions() & client::kRoomHeartsRemap))
        return;
    m_seats.SetSeatMark(CTableBase::ViewPosToChair(viewPos, OwnChair()), OwnChair(), true);
    m_seats.RedrawPlate(viewPos);
    if (client::SidePanelSink* side = m_svc->SidePanel()) {
        if (pig)
            side->SetPigHolder(viewPos);
        else
            side->SetSheepHolder(viewPos);
        side->RedrawHeaders();
    }
    if (pig)
        m_pigHolder = viewPos;
    else
        m_sheepHolder = viewPos;
    RedrawPigSheepMarks();
}

// Needs m_svc to be set. The table is reset before the fetch, so the old clock and play timers do
// not run on into the restored state.
void CTableView::ResyncGameState()
{
    ResetTable();
    if (!m_svc->Sender().FetchGameState()) {
        OxtLogWrite("the table could not be fetched again; the program starts anew");
        m_svc->Restart();
        return;
    }
    const CGameState& state = m_svc->State();
    m_area->SetSeat({OwnChair(), LookingOn(), RoomOptions()});
    // The exposure phase is derived anew from the fetched state: an exposure room whose playing
    // flag is already set gives false, as does a no-deal state.
    m_exposePhase = client::IsExposureRoom(RoomOptions()) && !state.IsNoDeal() &&
                    !(state.GetStateFlags() & CGameState::kFlagPlaying);
    m_area->RestoreFromSnapshot();
    m_seats.RefreshFromGameState(state, OwnChair(), RoomOptions());
    if (client::SidePanelSink* side = m_svc->SidePanel())
        side->RestoreFromGameState();
    PaintNow();
}

void CTableView::ClearSelection()
{
    // With nothing selected there is neither a sound nor a repaint.
    if (m_area->CountSelected(kOwn) == 0)
        return;
    PlayGameSound(kSoundClick, CMainApp::kSoundBackground);
    m_area->SelectNone(kOwn);
    m_area->RepaintSeat(kOwn);
    m_controls[client::kCtlPlay]->setEnabled(false);
    m_controls[client::kCtlBury]->setEnabled(false);
}

void CTableView::OnStart()
{
    QPushButton* start = Button(kIdStart);
    // The button's visibility also serves as the guard: it is hidden after a successful send, so a
    // second call sends nothing.
    if (!m_svc || LookingOn() || !start->isVisible())
        return;
    const fw::RoomState& room = m_svc->Room();
    std::vector<std::uint8_t> body(rules::msg::Ready::kSize, 0);
    rules::msg::PutI32(body, rules::msg::Place::kUser, room.GetUserId());
    rules::msg::PutI32(body, rules::msg::Place::kRoom, room.GetRoomId());
    rules::msg::PutI32(body, rules::msg::Place::kTable, room.GetTableNo());
    rules::msg::PutI32(body, rules::msg::Place::kChair, room.GetMyChair());
    std::string error;
    if (!m_svc->Sender().SendReady(error, body)) {
        m_svc->FailAndClose(error);
        return;
    }
    PlayGameSound(kSoundClick, CMainApp::kSoundBackground);
    ShowControl(start, SW_HIDE);
    // The own ready message is also handed to the local notify handler, with the same body that
    // went to the server.
    if (CServerNotify* notify = m_svc->Notify())
        notify->OnPlayerReady(body);
}

// Only for a looker-on whose watched hand has cards and lies face down.
void CTableView::OnAskSeeCards()
{
    if (!m_svc || !LookingOn() || !OwnHandHasCards() || m_area->IsHandFaceUp(kOwn))
        return;
    PlayGameSound(kSoundClick, CMainApp::kSoundBackground);
    // The button stays disabled for 15 seconds, until OnTimer handles kTimerAskSee and enables it
    // again; this limits how often the request can be sent.
    SetTimer(kTimerAskSee, kAskSeeMs);
    Button(kIdAskSee)->setEnabled(false);
    m_svc->Sender().SendAskSeeCards();
    const std::string name =
        client::ChatName(m_svc->Room().GetChairPlayerFullName(m_svc->Room().GetMyChair()));
    char line[256];
    // snprintf writes at most 255 bytes and a terminator, so a very long name shortens the line
    // instead of overrunning the buffer.
    std::snprintf(line, sizeof line, " <c=%d>请求%s给我看牌\r\n", kNoticeColour, name.c_str());
    m_svc->Host().AppendChatText(line);
}
