/*
 * Drives the client's windows from a timer: each tick finds the main frame and Step reacts to
 * whichever screen is up, be it result, start button, exposure bar or own turn. State is read from
 * the widgets afresh on each look, so a step that could not act is simply tried again on the next
 * one. What was seen goes into the caller's Seen, whose counts also decide when to expose a card
 * and when to close.
 */
#include "tests/e2e/Autopilot.h"

#include <QPushButton>
#include <QTest>

#include "client/CardLayout.h"
#include "client/LiangPaiDlg.h"
#include "client/MainFrame.h"
#include "client/PlayerView.h"
#include "client/ResultDlg.h"
#include "client/ChatView.h"
#include "client/SidePanel.h"
#include "client/TableBase.h"
#include "client/TableView.h"
#include "controls/ChatRichEdit.h"
#include "controls/ColumnListCtrl.h"
#include "framework/GameApp.h"
#include "platform/core/Text.h"

namespace e2e
{

namespace
{

constexpr UINT_PTR kLookTimer = 1;
constexpr UINT kLookMs = 20;

// Accepts null, so looked-up buttons can be passed directly. A widget inside a hidden parent
// counts as not visible too.
bool Showing(const QWidget* w)
{
    return w != nullptr && w->isVisible() && w->isEnabled();
}

// A null point means the centre, and QPoint(0, 0) is null, so the top left corner itself cannot be
// clicked this way. The events are delivered before the call returns; callers read the new widget
// state right after it.
void Click(QWidget* w, QPoint at = {})
{
    QTest::mouseClick(w, Qt::LeftButton, {}, at.isNull() ? w->rect().center() : at);
}

// A point of the own card that no neighbour covers: its left edge. Slots lie in the hand's
// rectangle.
QPoint CardPoint(const CCardArea& area, int slot)
{
    RECT hand{};
    area.GetHandRect(3, hand);
    const client::CardSlot& s = area.Hand(3)[slot];
    return {hand.left + s.x + 4, hand.top + s.y + 40};
}

} // namespace

// Keeps a reference to seen, so that object must outlive this one.
Autopilot::Autopilot(Mode mode, int deals, Seen& seen)
    : m_mode(mode)
    , m_deals(deals)
    , m_seen(seen)
{
    SetTimer(kLookTimer, kLookMs);
}

void Autopilot::OnTimer(UINT_PTR id)
{
    if (id != kLookTimer || m_closing)
        return;
    CGameApp* app = CGameApp::Get();
    if (auto* frame = app ? dynamic_cast<CMainFrame*>(app->GetMainFrame()) : nullptr)
        Step(*frame);
}

// Handles at most one screen per look, as each branch returns. The order is a priority: a visible
// result is dealt with before the start button, the exposure bar and the play button.
void Autopilot::Step(CMainFrame& frame)
{
    CTableView* table = frame.TableViewPane();
    if (table == nullptr)
        return;
    if (CResultDlg* result = table->ResultDlg(); result != nullptr && result->isVisible()) {
        // Must come before the click on OK, while the result is still up. It also adds the deal
        // that is counted below: with two deals wanted, the second result makes the size 2 and
        // closes the window.
        RecordResult(frame);
        Click(result->OkButton());
        if (static_cast<int>(m_seen.deals.size()) >= m_deals) {
            // The close message is only posted, so this flag keeps later ticks from clicking while
            // it waits.
            m_closing = true;
            PostMessage(frame.Handle(), WM_CLOSE, 0, 0);
        }
        return;
    }
    if (QPushButton* start = table->Button(CTableView::kIdStart); Showing(start)) {
        Click(start);
        return;
    }
    if (CLiangPaiDlg* bar = table->ExposeBar(); bar != nullptr && bar->isVisible()) {
        m_seen.exposeBarShown = true;
        // The clicking player shows his first special card once, then declines the rest.
        const int cards = bar->EnabledCards();
        int id = CLiangPaiDlg::kIdNone;
        // Bit i of the mask belongs to button kIdFirst + i, and the lowest set bit wins: mask 6
        // (bits 1 and 2) picks kIdFirst + 1. A refusal counts as an answer too, so a card is shown
        // only at the first bar answered.
        if (m_mode == Mode::kClicks && m_seen.exposeAnswers == 0 && cards != 0) {
            for (int i = 0; i < 4; ++i)
                if (cards & (1 << i)) {
                    id = CLiangPaiDlg::kIdFirst + i;
                    break;
                }
        }
        if (QPushButton* button = bar->CardButton(id); Showing(button)) {
            Click(button);
            ++m_seen.exposeAnswers;
        }
        return;
    }
    QPushButton* play = table->Button(CTableView::kIdPlay);
    // Only visibility is tested, because the button may stay disabled until a suitable card is
    // raised; PlayByClicks checks that itself.
    if (play == nullptr || !play->isVisible())
        return;
    if (m_mode == Mode::kAutoPlay) {
        QPushButton* autoPlay = table->Button(CTableView::kIdAutoPlay);
        if (!table->SeatPanel().IsAutoMode() && Showing(autoPlay)) {
            Click(autoPlay);
            // Read back from the panel, so it records whether the click took effect.
            m_seen.autoMode = table->SeatPanel().IsAutoMode();
        }
        return;
    }
    if (PlayByClicks(frame)) {
        ++m_seen.ownPlays;
        if (onOwnPlay)
            onOwnPlay(m_seen.ownPlays);
    }
}

// Returns true only after pressing the play button; on false Step counts nothing and the next look
// tries again.
bool Autopilot::PlayByClicks(CMainFrame& frame)
{
    CTableView& table = *frame.TableViewPane();
    QPushButton* play = table.Button(CTableView::kIdPlay);
    if (table.Area().Deal().timerId != 0) // the cards are still being dealt: watch
        return false;
    if (play->isEnabled()) { // the lead the table chose for us
        Click(play);
        return true;
    }
    // A right click beside the cards lowers whatever was raised; then one card after another.
    QTest::mouseClick(&table, Qt::RightButton, {}, QPoint(5, 5));
    const CCardArea& area = table.Area();
    for (int i = client::kHandSlots - 1; i >= 0; --i) {
        if (!area.Hand(3)[i].visible || !area.Hand(3)[i].clickable)
            continue;
        Click(&table, CardPoint(area, i));
        // The play button's enabled state tells whether the table accepts the raised card.
        if (play->isVisible() && play->isEnabled()) {
            Click(play);
            return true;
        }
        // A second click lowers the refused card, so that the next one is tried alone. The point
        // is computed again in case the slot has moved.
        Click(&table, CardPoint(area, i));
    }
    return false;
}

// Needs an existing table and result dialog, which Step has checked.
void Autopilot::RecordResult(CMainFrame& frame)
{
    CTableView& table = *frame.TableViewPane();
    const int own = CGameApp::Get()->GetMyChair();
    SeenDeal deal;
    const client::ResultLayout& layout = table.ResultDlg()->Layout();
    for (int v = 0; v < 4; ++v) {
        // Windows are read by view, where 3 is the own seat, but stored by chair. Views without a
        // chair are skipped and keep their default values.
        const int chair = CTableBase::ViewPosToChair(v, own);
        if (chair < 0)
            continue;
        deal.resultPoints[chair] = plat::GbkToUtf8(layout.lines[v].points);
        deal.resultChanges[chair] = plat::GbkToUtf8(layout.lines[v].change);
        deal.plateScores[chair] = table.SeatPanel().GetSeat(v).score;
        if (CTableView2* side = frame.SidePanelPane())
            for (const client::CardSlot& cell : side->Grid().Cells(v))
                if (cell.visible)
                    deal.taken[chair].push_back(cell.card);
    }
    deal.ownCardsLeft = table.Area().CountHandCards(3);
    m_seen.deals.push_back(deal);
    if (CChatView* chat = frame.ChatViewPane())
        m_seen.chat = chat->Display()->toPlainText().toStdString();
    // The player rows and the chat text are replaced at each result, while the deals accumulate.
    m_seen.playerRows.clear();
    if (CPlayerView* players = frame.PlayerViewPane())
        for (int row = 0; row < players->List()->GetItemCount(); ++row)
            m_seen.playerRows.push_back(plat::GbkToUtf8(players->List()->GetItemText(row, 0)));
}

} // namespace e2e
