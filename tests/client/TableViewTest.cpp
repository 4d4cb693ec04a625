// The table view with a scripted sender: the automatic play and its reports, the exposure bar and
// notification, the play road's limits and the result dialog's life.
#include "client/TableView.h"

#include <algorithm>
#include <cstring>
#include <deque>

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

#include "client/LiangPaiDlg.h"
#include "client/ResultDlg.h"
#include "client/TableBase.h"
#include "framework/HallRecords.h"
#include "platform/core/Text.h"
#include "platform/gui/Font.h"
#include "platform/gui/SkinLib.h"
#include "rules/GameMessages.h"
#include "tests/client/CardLists.h"
#include "tests/client/TableRig.h"
#include "tests/standins/server/ServerFixture.h"

namespace
{

using cardtest::List;
using clienttest::TableRig;
namespace msg = rules::msg;

constexpr int kOwn = 3;
constexpr int kOwnChair = 2;

// Requests recorded; the waited ones answered from a queue of replies (success when empty), and
// a snapshot request fails unless a reply is queued for it.
class ScriptedSender : public CGameSender
{
public:
    BOOL Request(std::string&, int type, std::span<const std::uint8_t> body, GameReply& reply,
                 int wait) override
    {
        sent.push_back({type, {body.begin(), body.end()}});
        if (wait == 0)
            return TRUE;
        if (replies.empty()) {
            if (type == msg::SnapshotRequest::kId)
                return FALSE;
            reply = {10, LayoutBytes(8).I(0, 3).I(4, 0).b};
            return TRUE;
        }
        reply = replies.front();
        replies.pop_front();
        return TRUE;
    }
    std::vector<int> Types() const
    {
        std::vector<int> t;
        for (const auto& s : sent)
            t.push_back(s.type);
        return t;
    }
    // The cards of the n-th play request.
    std::vector<int> PlayedCards(std::size_t n) const
    {
        std::vector<int> out;
        for (const auto& s : sent)
            if (s.type == msg::PlayCards::kId && n-- == 0) {
                rules::PlayRequestRecord r;
                r.Read(s.body);
                out.assign(r.cards, r.cards + r.cardCount);
                return out;
            }
        return out;
    }
    struct Sent {
        int type;
        std::vector<std::uint8_t> body;
    };
    std::vector<Sent> sent;
    std::deque<GameReply> replies;
};

GameReply Replaced(std::initializer_list<int> cards)
{
    LayoutBytes b(msg::PlayReplaced::kCards + 4 * cards.size());
    b.I(msg::PlayReplaced::kCount, static_cast<int>(cards.size()));
    int i = 0;
    for (const int c : cards)
        b.I(msg::PlayReplaced::kCards + 4 * i++, c);
    return {msg::kPlayReplaced, b.b};
}

std::vector<std::uint8_t> ExposeNotice(int chair, std::initializer_list<int> cards, int shown,
                                       int count)
{
    LayoutBytes b(msg::Expose::kSize);
    b.I(msg::Place::kChair, chair).I(msg::Expose::kShown, shown).I(msg::Expose::kCount, count);
    int i = 0;
    for (const int c : cards)
        b.I(msg::Expose::kCards + 4 * i++, c);
    return b.b;
}

struct TableViewTest : testing::Test {
    explicit TableViewTest(int options = 0, int lookOn = 0)
        : rig(sender, options, lookOn)
    {
        rig.state.Set(offsetof(rules::GameSnapshotRecord, turnSeconds), 15);
        rig.EnterRoom();
    }
    CCardArea& Area() { return rig.view->Area(); }
    // The own seat holds the cards face up, and the turn is at `pos` with a running game.
    void Deal(std::initializer_list<int> cards, int pos = kOwn, bool leading = true)
    {
        Area().SetHandCentred(kOwn, static_cast<int>(cards.size()), List(cards));
        Area().SetHandFaceDown(kOwn, 0);
        for (int v = 0; v < kOwn; ++v) {
            Area().SetHandCentred(v, 13, List({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
            Area().SetHandFaceDown(v, 1);
        }
        rig.view->StartSecondTimer();
        rig.view->SeatPanel().Clock().running = true;
        rig.view->SeatPanel().SetTurn(pos, 15);
        rig.view->SeatPanel().SetLeading(leading);
        rig.view->PaintNow();
    }
    // The one-second clock ticks until the clock stands at 0.
    void RunOutClock()
    {
        rig.view->SeatPanel().Clock().seconds = 1;
        SendMessage(rig.view->Handle(), WM_TIMER, CGameTableView::kClockTimer, 0);
    }
    void Timer(UINT_PTR id) { SendMessage(rig.view->Handle(), WM_TIMER, id, 0); }
    // A deal as the server starts it, dealt to its end by the deal timer's ticks.
    void StartDeal(std::initializer_list<int> hand, int toAct = 0, int firstLeader = 0)
    {
        rules::GameStartRecord start;
        start.gameCount = 1;
        start.currentChair = toAct;
        start.firstLeader = firstLeader;
        start.turnSeconds = 15;
        start.levelRank = 1;
        std::copy(hand.begin(), hand.end(), start.hand);
        ASSERT_EQ(hand.size(), 13u);
        rig.Click(CTableView::kIdStart);
        rig.Notify(msg::GameStart::kId, start.Write());
        for (int i = 0; i < 60 && Area().Deal().timerId != 0; ++i)
            Timer(CCardArea::kDealTimer);
        ASSERT_EQ(Area().Deal().timerId, 0);
    }
    int Count(int type) const
    {
        int n = 0;
        for (const auto& s : sender.sent)
            n += s.type == type;
        return n;
    }

    ScriptedSender sender;
    TableRig rig;
};

TEST_F(TableViewTest, ResizingLaysTheButtonsOutAgainAndTheSameSizeMovesNothing)
{
    QPushButton* start = rig.view->Button(CTableView::kIdStart);
    rig.view->resize(800, 600);
    rig.pump.PumpNow();
    EXPECT_EQ(start->geometry(), QRect(800 / 2 - 40, 600 - 184, 76, 30));
    start->move(1, 1);
    rig.view->resize(800, 600);
    rig.pump.PumpNow();
    EXPECT_EQ(start->pos(), QPoint(1, 1));
}

TEST_F(TableViewTest, AutomaticLeadFollowsTheRoomAndTheTablesFirstLead)
{
    struct Case {
        const char* name;
        int options;
        bool opened;
        int want;
    } cases[] = {
        {"remapped room, first lead of the deal", 0x10, false, 48},
        {"remapped room, later lead: the last card", 0x10, true, 21},
        {"first lead since the program started", 0, false, 13},
        {"later lead: the last plain card", 0, true, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sender.sent.clear();
        rig.client.host.Room().SetRoomOptions(c.options);
        rig.EnterRoom();
        Deal({51, 48, 13, 30, 21});
        Area().SetDealOpened(c.opened);
        Area().SetTableOpened(c.opened);
        RunOutClock();
        EXPECT_EQ(sender.PlayedCards(0), std::vector<int>{c.want});
    }
}

TEST_F(TableViewTest, TheAutoPlayWarningHoldsTheOwnClockWhileItIsUp)
{
    // With a limit of 2 the first automatic play brings the warning.
    rig.state.Set(offsetof(rules::GameSnapshotRecord, paramD), 2);
    Deal({51, 13, 30});
    int playsDuringBox = -1;
    int secondsDuringBox = -1;
    rig.client.duringBox = [&] {
        // The others play and the turn is back with the own seat while the box is still up.
        rig.view->SeatPanel().SetTurn(kOwn, 15);
        rig.view->SeatPanel().Clock().seconds = 1;
        for (int i = 0; i < 5; ++i)
            Timer(CGameTableView::kClockTimer);
        playsDuringBox = Count(msg::PlayCards::kId);
        secondsDuringBox = rig.view->SeatPanel().Clock().seconds;
    };
    RunOutClock();
    EXPECT_EQ(playsDuringBox, 1);
    EXPECT_EQ(secondsDuringBox, 1);
    EXPECT_EQ(rig.state.GetAutoPlayCount(), 1);
    EXPECT_FALSE(rig.state.IsAutoPlayWarningUp());
    // Once the box is answered the clock runs on.
    rig.client.duringBox = nullptr;
    Timer(CGameTableView::kClockTimer);
    EXPECT_EQ(rig.view->SeatPanel().Clock().seconds, 0);
}

TEST_F(TableViewTest, AnotherSeatsRunOutClockIsReportedAtMostEveryFourSeconds)
{
    Deal({51, 13}, 0);
    RunOutClock();
    Timer(CCardArea::kStalledTimer);
    Timer(CCardArea::kStalledTimer);
    ASSERT_EQ(Count(msg::PlayCards::kId), 1);
    rules::PlayRequestRecord report;
    report.Read(sender.sent.back().body);
    EXPECT_EQ(report.chair, 3); // the left seat plays after chair 2
    EXPECT_EQ(report.cardCount, 0);
    rig.services->now += 4;
    Timer(CCardArea::kStalledTimer);
    EXPECT_EQ(Count(msg::PlayCards::kId), 2);
}

struct ExposureRoom : TableViewTest {
    ExposureRoom()
        : TableViewTest(0x40)
    {
    }
};

TEST_F(ExposureRoom, CentreClockRunningOutReportsTheOwnExposureTimeNotTheLeftSeat)
{
    // A player without special cards never got the bar, so only the centre clock tells the time.
    Deal({51, 13}, client::kCentrePos);
    ASSERT_FALSE(rig.view->InExposePhase());
    RunOutClock();
    EXPECT_TRUE(rig.view->InExposePhase());
    Timer(CCardArea::kExposeTimer);
    Timer(CCardArea::kStalledTimer);
    EXPECT_EQ(Count(msg::AutoPlayTimeout::kId), 1);
    EXPECT_EQ(Count(msg::PlayCards::kId), 0);
}

TEST_F(ExposureRoom, ExposureNoticesOutsideTheTableAreDropped)
{
    Deal({49, 9, 21, 38, 13});
    rig.view->ShowExposeBar();
    Area().EnableExposeButtons();
    const auto& table = Area().Marks().table;
    const auto before = table;
    // The view checks what reaches it, also what the dispatcher would let through.
    rig.view->OnCardsExposed(ExposeNotice(-1, {49}, 1, 1));
    rig.view->OnCardsExposed(ExposeNotice(4, {49}, 1, 1));
    rig.view->OnCardsExposed(ExposeNotice(0, {49, 9, 21, 38, 49}, 1, 5));
    rig.view->OnCardsExposed(ExposeNotice(0, {49, 5}, 1, 2)); // 5 is no special card
    EXPECT_EQ(table, before);

    rig.Notify(msg::Expose::kId, ExposeNotice(0, {49, 38}, 1, 2));
    EXPECT_EQ(table[0][0], 2);
    EXPECT_EQ(table[0][3], 2);
    EXPECT_EQ(table[0][8], 2);
    rig.Notify(msg::Expose::kId, ExposeNotice(kOwnChair, {9}, 0, 1));
    EXPECT_EQ(table[kOwnChair][1], 1); // the own jack stays unexposed
    EXPECT_EQ(table[kOwnChair][8], 0);
    ASSERT_NE(rig.view->ExposeBar(), nullptr);
    EXPECT_FALSE(rig.view->ExposeBar()->CardButton(1091)->isEnabled());
    EXPECT_TRUE(rig.view->ExposeBar()->CardButton(1090)->isEnabled());
}

TEST_F(ExposureRoom, BarSendsExposuresAndDeclinesAndIgnoresEnterAndEscape)
{
    StartDeal({49, 9, 38, 13, 14, 15, 16, 27, 28, 40, 41, 2, 3});
    CLiangPaiDlg* bar = rig.view->ExposeBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(rig.view->InExposePhase());
    EXPECT_EQ(bar->EnabledCards(), 0b1011); // no ten of clubs in the hand
    Timer(CGameTableView::kClockTimer);     // the centre clock shows from its first tick
    rig.Save("expose-bar.png");
    for (const int key : {Qt::Key_Escape, Qt::Key_Return}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(bar, &press);
        EXPECT_TRUE(bar->isVisible());
    }
    // The queen: one card shown.
    QPushButton* queen = bar->CardButton(1090);
    clienttest::MouseClick(queen, queen->rect().center());
    ASSERT_EQ(Count(msg::Expose::kId), 1);
    const std::vector<std::uint8_t> single = sender.sent.back().body;
    EXPECT_EQ(single, client::ExposeRequestBody(rig.client.host.GetRoomState(),
                                                std::vector<int>{49}, true));
    EXPECT_EQ(srvtest::IntAt(single, msg::Place::kUser), 5001);
    EXPECT_EQ(srvtest::IntAt(single, msg::Place::kChair), kOwnChair);
    EXPECT_EQ(srvtest::IntAt(single, msg::Expose::kCards), 49);
    EXPECT_EQ(srvtest::IntAt(single, msg::Expose::kShown), 1);
    EXPECT_EQ(srvtest::IntAt(single, msg::Expose::kCount), 1);
    // The server's echo decides the queen; the jack and the ace are still open to decline.
    rig.Notify(msg::Expose::kId, ExposeNotice(kOwnChair, {49}, 1, 1));
    EXPECT_EQ(bar->EnabledCards(), 0b1010);
    QPushButton* none = bar->CardButton(1094);
    clienttest::MouseClick(none, none->rect().center());
    const std::vector<std::uint8_t>& decline = sender.sent.back().body;
    EXPECT_EQ(srvtest::IntAt(decline, msg::Expose::kCards), 38);
    EXPECT_EQ(srvtest::IntAt(decline, msg::Expose::kCards + 4), 9);
    EXPECT_EQ(srvtest::IntAt(decline, msg::Expose::kCards + 8), 0);
    EXPECT_EQ(srvtest::IntAt(decline, msg::Expose::kShown), 0);
    EXPECT_EQ(srvtest::IntAt(decline, msg::Expose::kCount), 2);
    // Nothing left to decide ends the bar.
    rig.Notify(msg::Expose::kId, ExposeNotice(kOwnChair, {38, 9}, 0, 2));
    EXPECT_EQ(rig.view->ExposeBar(), nullptr);
}

// The chair to act and the first leader of the start record differ: the play start gives the
// turn to the first leader, and only his own client offers the lead.
TEST_F(ExposureRoom, ThePlayStartGivesTheTurnToTheFirstLeader)
{
    StartDeal({49, 9, 38, 13, 14, 15, 16, 27, 28, 40, 41, 2, 3}, 1, kOwnChair);
    ASSERT_EQ(rig.view->SeatPanel().GetTurn(), client::kCentrePos);
    rig.Notify(msg::PlayStart::kId, {});
    EXPECT_EQ(rig.view->SeatPanel().GetTurn(), kOwn);
    EXPECT_TRUE(rig.view->SeatPanel().IsLeading());
    EXPECT_EQ(rig.view->ExposeBar(), nullptr);
    EXPECT_TRUE(rig.view->Button(CTableView::kIdPlay)->isVisible());
}

struct LookerOnExposureRoom : TableViewTest {
    LookerOnExposureRoom()
        : TableViewTest(0x40, 1)
    {
    }
};

TEST_F(LookerOnExposureRoom, GetsNoBar)
{
    Deal({49, 9});
    rig.view->ShowExposeBar();
    EXPECT_EQ(rig.view->ExposeBar(), nullptr);
    rig.view->SendExpose(std::vector<int>{49}, true);
    EXPECT_EQ(Count(msg::Expose::kId), 0);
}

struct LookerOn : TableViewTest {
    LookerOn()
        : TableViewTest(0, 1)
    {
    }
};

// The watched player's name goes into the chat line without the tags it may hold.
TEST_F(LookerOn, AskingToSeeTheCardsNamesTheWatchedPlayerAsPlainText)
{
    std::strcpy(rig.client.host.Room().MutablePlayer(kOwnChair)->name, "a<c=255>b");
    Area().SetHandCentred(kOwn, 2, List({0, 0}));
    Area().SetHandFaceDown(kOwn, 1);
    SendMessage(rig.view->Handle(), WM_COMMAND, CTableView::kIdAskSee, 0);
    ASSERT_EQ(Count(msg::AskSeeCards::kId), 1);
    EXPECT_NE(std::find(rig.client.events.begin(), rig.client.events.end(),
                        "chat  <c=2906200>请求ac=255b[al]给我看牌\r\n"),
              rig.client.events.end());
}

TEST_F(TableViewTest, OneReplacementRoundThenTheTableIsFetchedAgain)
{
    struct Case {
        const char* name;
        std::vector<GameReply> replies;
        std::vector<int> types;
        int restarts;
    } cases[] = {
        {"replaced, then accepted",
         {Replaced({21}), {10, LayoutBytes(8).I(0, 3).b}},
         {msg::PlayCards::kId, msg::PlayCards::kId},
         0},
        // The stand-in answers a fourth refusal with 1010; the client never gets that far.
        {"replaced twice",
         {Replaced({21}), Replaced({30})},
         {msg::PlayCards::kId, msg::PlayCards::kId, msg::SnapshotRequest::kId},
         1},
        {"refused without cards",
         {{1010, {}}},
         {msg::PlayCards::kId, msg::SnapshotRequest::kId},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sender.sent.clear();
        sender.replies.assign(c.replies.begin(), c.replies.end());
        rig.services->restarts = 0;
        Deal({51, 30, 21, 13});
        Area().SetTableOpened(1);
        Area().SelectCards(kOwn, List({51}));
        rig.view->PlaySelectedCards();
        EXPECT_EQ(sender.Types(), c.types);
        EXPECT_EQ(rig.services->restarts, c.restarts);
        if (c.restarts == 0) {
            EXPECT_EQ(sender.PlayedCards(1), std::vector<int>{21});
            EXPECT_EQ(Area().CountHandCards(kOwn), 3);
            EXPECT_EQ(rig.view->SeatPanel().GetTurn(), 0); // chair 3 sits on the left
        }
    }
}

TEST_F(TableViewTest, ReplacementNamingAnExposedQueenPlaysTheSelectedCardInstead)
{
    Deal({49, 8, 13});
    Area().Marks().table[0][0] = 2; // the queen of spades was exposed
    Area().SetTableOpened(1);
    Area().SelectCards(kOwn, List({8}));
    sender.replies = {Replaced({49}), {10, LayoutBytes(8).I(0, 3).b}};
    rig.view->PlaySelectedCards();
    EXPECT_EQ(sender.PlayedCards(1), std::vector<int>{8});
}

std::vector<std::uint8_t> ResultBody(int flags, int collector)
{
    rules::GameResultRecord r;
    r.resultFlags = flags;
    r.collector = collector;
    r.scoreChange[kOwnChair] = -26;
    for (auto& hand : r.remainingHands)
        std::fill(std::begin(hand), std::end(hand), -1);
    r.remainingHands[3][0] = 12; // the left seat still held the ace of diamonds
    r.remainingHands[3][1] = 25;
    return r.Write();
}

TEST_F(TableViewTest, ResultShowsTheLeftHandFaceUpAndReplacesTheLastDialog)
{
    Deal({13});
    Area().SetHandCentred(0, 2, List({0, 0}));
    Area().SetHandFaceDown(0, 1);
    rig.Notify(msg::GameResult::kId, ResultBody(0x21, 9));
    QPointer<CResultDlg> first = rig.view->ResultDlg();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Layout().badge, client::ResultBadge::kNone); // chair 9 is no chair
    EXPECT_TRUE(Area().IsHandFaceUp(0));
    // The faces are drawn beside the left seat: white card paper where the felt was.
    const RECT fan = client::GetFaceUpHandRect(0, TableRig::kW, TableRig::kH, 2);
    const QColor paper = rig.view->BackBuffer().pixelColor(fan.left + 30, fan.top + 48);
    EXPECT_GT(paper.lightness(), 200);

    rig.Notify(msg::GameResult::kId, ResultBody(0x11, 0));
    EXPECT_TRUE(first.isNull()); // freed before the next one was made
    ASSERT_NE(rig.view->ResultDlg(), nullptr);
    EXPECT_EQ(rig.view->ResultDlg()->Layout().badge, client::ResultBadge::kAllHearts);
    // A short body makes no dialog and changes nothing.
    QPointer<CResultDlg> second = rig.view->ResultDlg();
    rig.view->OnGameResult(std::vector<std::uint8_t>(100, 0));
    EXPECT_EQ(rig.view->ResultDlg(), second.data());
    // A skin reload replaces the pictures (the sanitizer counts what is kept).
    rig.view->LoadSkinImages();
    rig.view->LoadSkinImages();
    EXPECT_NE(rig.view->SeatHeader(0, false), nullptr);
}

TEST_F(TableViewTest, TheResultsColumnsFollowTheDrawnTextsAndADragAnywhereMovesTheDialog)
{
    plat::LogFont f = plat::DefaultGuiFont();
    f.height = -12;
    f.weight = 400;
    const QFontMetrics metrics(plat::Font(f).QtFont());
    const int ownChair = rig.client.host.Room().GetMyChair();
    const int leftChair = CTableBase::ViewPosToChair(0, ownChair);
    struct Case {
        const char* name; // of the left seat
        bool cut;
    };
    for (const Case c : {Case{"WWWWWWWWWW", false}, Case{"MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM", true},
                         Case{"长长长长长长长长长长长长长长长", true}}) {
        SCOPED_TRACE(c.name);
        fw::PlayerRecord* seat = rig.client.host.Room().MutablePlayer(leftChair);
        std::fill(std::begin(seat->name), std::end(seat->name), '\0');
        const std::string gbk = plat::Utf8ToGbk(c.name);
        std::copy(gbk.begin(), gbk.end(), seat->name);
        rig.EnterRoom();
        Deal({13});
        rig.Notify(msg::GameResult::kId, ResultBody(0x1, 0));
        CResultDlg* dialog = rig.view->ResultDlg();
        ASSERT_NE(dialog, nullptr);
        const client::ResultLayout& r = dialog->Layout();
        const int name = metrics.horizontalAdvance(QString::fromUtf8(c.name) + ":");
        // The points start after the widest name as drawn, or the names are cut to their room.
        if (!c.cut) {
            EXPECT_GE(r.pointsX, r.nameX + name);
        } else {
            EXPECT_LT(r.nameWidth, name);
        }
        EXPECT_GE(r.pointsX, r.nameX + r.nameWidth);
        int points = 0;
        int changes = 0;
        for (const client::ResultLine& line : r.lines) {
            points = std::max(points, metrics.horizontalAdvance(
                                          QString::fromStdString(plat::GbkToUtf8(line.points))));
            changes = std::max(changes, metrics.horizontalAdvance(
                                            QString::fromStdString(plat::GbkToUtf8(line.change))));
        }
        EXPECT_GE(r.changeX, r.pointsX + points);
        EXPECT_LE(r.changeX + changes, CResultDlg::kWidth);
        rig.Save(c.cut ? "result-long-name.png" : "result-wide-name.png");
        dialog->grab().save(
            QString::fromStdString(std::string(RUVO_TEST_OUTPUT) + "/" +
                                   (c.cut ? "result-dialog-cut.png" : "result-dialog-wide.png")));
        // Pressed on the picture (not the button) and dragged: the dialog follows, and stays
        // on the table.
        const QPoint from = dialog->pos();
        const QPointF press(30, 20);
        QMouseEvent down(QEvent::MouseButtonPress, press, dialog->mapToGlobal(press),
                         Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(dialog, &down);
        const QPointF to(30 + 50, 20 + 30);
        QMouseEvent move(QEvent::MouseMove, to, dialog->mapToGlobal(to), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(dialog, &move);
        QMouseEvent up(QEvent::MouseButtonRelease, to, dialog->mapToGlobal(to), Qt::LeftButton,
                       Qt::NoButton, {});
        QApplication::sendEvent(dialog, &up);
        EXPECT_EQ(dialog->pos(), from + QPoint(50, 30));
        const QPointF far(5000, 5000);
        QMouseEvent down2(QEvent::MouseButtonPress, press, dialog->mapToGlobal(press),
                          Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(dialog, &down2);
        QMouseEvent away(QEvent::MouseMove, far, dialog->mapToGlobal(far), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(dialog, &away);
        EXPECT_EQ(dialog->geometry().bottomRight(), QPoint(TableRig::kW - 1, TableRig::kH - 1));
        QApplication::sendEvent(dialog, &up);
    }
}

TEST_F(TableViewTest, AClickOnTheAutoPlayButtonLeavesNoFocusForSpaceToPressAgain)
{
    Deal({13});
    QPushButton* autoPlay = rig.view->Button(CTableView::kIdAutoPlay);
    ASSERT_TRUE(autoPlay->isVisible());
    clienttest::MouseClick(autoPlay, autoPlay->rect().center());
    ASSERT_TRUE(rig.view->SeatPanel().IsAutoMode());
    EXPECT_FALSE(autoPlay->hasFocus());
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : rig.view;
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(focus, &space);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(focus, &up);
    EXPECT_TRUE(rig.view->SeatPanel().IsAutoMode());
    // Tab still reaches it, and then it shows where the keys go.
    rig.view->window()->activateWindow();
    QApplication::processEvents();
    autoPlay->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(autoPlay->hasFocus());
    rig.Save("table-tab-focus.png");
}

TEST_F(TableViewTest, PlayNoticesWithChairsOrCountsOffTheTableChangeNothing)
{
    using L = msg::CardsPlayed;
    Deal({51, 13}, 0, false);
    const auto before = Area().Hand(0);
    struct Case {
        const char* name;
        int chair, next, count;
    } cases[] = {
        {"player off the table", 7, 2, 1},
        {"next off the table", 3, -1, 1},
        {"count beyond a hand", 3, 2, 14},
        {"negative count", 3, 2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto body = LayoutBytes(L::kCards + 4)
                              .I(L::kChair, c.chair)
                              .I(L::kNextChair, c.next)
                              .I(L::kCount, c.count)
                              .I(L::kCards, 5)
                              .b;
        rig.view->OnCardsPlayed(body);
        if (c.next >= 0) // a shown hand names no next chair
            rig.view->OnShowPlayerCards(body);
        EXPECT_EQ(Area().Hand(0), before);
        EXPECT_EQ(Area().CountPlayedCards(0), 0);
        EXPECT_EQ(rig.view->SeatPanel().GetTurn(), 0);
    }
    // Cards beyond the deck are dropped from a play that is otherwise whole.
    rig.view->OnCardsPlayed(LayoutBytes(L::kCards + 8)
                                .I(L::kChair, 3)
                                .I(L::kNextChair, 0)
                                .I(L::kCardsLeft, 12)
                                .I(L::kCount, 2)
                                .I(L::kCards, 77)
                                .I(L::kCards + 4, 5)
                                .b);
    EXPECT_EQ(Area().CountPlayedCards(0), 1);
    EXPECT_EQ(rig.view->SeatPanel().GetTurn(), 1); // chair 0 sits at the top
}

// A deal with an exposed queen and a led spade, then the next one: the result's OK resets the
// table, so the bar offers the queen again and, exposed again, she waits again for a spade trick.
TEST_F(ExposureRoom, TheNextDealOffersTheCardsAgainAndHoldsAnExposedCardBackAgain)
{
    const auto deal = [&] {
        StartDeal({49, 9, 38, 13, 14, 15, 16, 27, 28, 40, 41, 44, 45});
        ASSERT_NE(rig.view->ExposeBar(), nullptr);
        EXPECT_EQ(rig.view->ExposeBar()->EnabledCards(), 0b1011);
        rig.Notify(msg::Expose::kId, ExposeNotice(kOwnChair, {49}, 1, 1));
        EXPECT_EQ(Area().Marks().table[kOwnChair][0], 2);
        Area().SelectCards(kOwn, List({49}));
        EXPECT_TRUE(Area().CheckSelection(kOwn, 1).refused); // no spade trick yet
    };
    deal();
    Area().Marks().suitsLed[3] = 1; // a spade trick was played out
    Area().SelectCards(kOwn, List({49}));
    EXPECT_FALSE(Area().CheckSelection(kOwn, 1).refused);
    rig.Notify(msg::GameResult::kId, ResultBody(0, -1));
    ASSERT_NE(rig.view->ResultDlg(), nullptr);
    clienttest::MouseClick(rig.view->ResultDlg()->OkButton(),
                           rig.view->ResultDlg()->OkButton()->rect().center());
    EXPECT_EQ(Area().Marks().suitsLed, (std::array<int, 4>{}));
    deal();
}

} // namespace

namespace
{

// Auto mode plays early: with a turn time of 15 s on the tick that brings the clock to 12, and
// these plays are not counted; a click on the table ends it, also one beside the hand.
TEST_F(TableViewTest, AutoModePlaysOnTheThirdTickAndAClickOnTheTableEndsIt)
{
    Deal({51, 48, 13, 30, 21});
    Area().SetDealOpened(1);
    Area().SetTableOpened(1);
    SendMessage(rig.view->Handle(), WM_COMMAND, CTableView::kIdAutoPlay, 0);
    ASSERT_TRUE(rig.view->SeatPanel().IsAutoMode());
    EXPECT_TRUE(rig.view->IsAutoOverlayShown());
    std::vector<int> plays;
    for (int tick = 0; tick < 3; ++tick) {
        Timer(CGameTableView::kClockTimer);
        plays.push_back(Count(msg::PlayCards::kId));
    }
    EXPECT_EQ(plays, (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(sender.PlayedCards(0), std::vector<int>{30});
    EXPECT_TRUE(rig.view->SeatPanel().IsAutoMode());

    clienttest::MouseClick(rig.view, QPoint(5, 5));
    EXPECT_FALSE(rig.view->SeatPanel().IsAutoMode());
    EXPECT_FALSE(rig.view->IsAutoOverlayShown());
    // The toggle switches it on and off again.
    SendMessage(rig.view->Handle(), WM_COMMAND, CTableView::kIdAutoPlay, 0);
    SendMessage(rig.view->Handle(), WM_COMMAND, CTableView::kIdAutoPlay, 0);
    EXPECT_FALSE(rig.view->SeatPanel().IsAutoMode());
}

std::vector<std::uint8_t> WatchedHandBody(int chair, std::initializer_list<int> cards, int count)
{
    LayoutBytes b(msg::WatchedHand::kSize);
    b.I(msg::WatchedHand::kChair, chair).I(msg::WatchedHand::kCount, count);
    int i = 0;
    for (const int c : cards)
        b.I(msg::WatchedHand::kCards + 4 * i++, c);
    return b.b;
}

// The watched hand comes face up, sorted, only for the watched chair; a withdrawn permission
// for this looker-on turns it face down again; a permission or another looker-on's changes
// nothing.
TEST_F(LookerOn, TheWatchedHandShowsAndHidesOnlyForThisLookerOnAndHisChair)
{
    const int own = rig.client.host.Room().GetUserId();
    auto faceDown = [&] {
        Area().SetHandCentred(kOwn, 3, List({0, 0, 0}));
        Area().SetHandFaceDown(kOwn, 1);
    };
    struct HandCase {
        const char* name;
        int chair;
        int count;
        bool shown;
    } hands[] = {
        {"the watched chair", kOwnChair, 3, true},
        {"another chair", 1, 3, false},
        {"more than a hand", kOwnChair, 14, false},
        {"a negative count", kOwnChair, -1, false},
    };
    for (const HandCase& c : hands) {
        SCOPED_TRACE(c.name);
        faceDown();
        rig.Notify(msg::WatchedHand::kId, WatchedHandBody(c.chair, {40, 2, 27}, c.count));
        EXPECT_EQ(Area().IsHandFaceUp(kOwn) != 0, c.shown);
        if (c.shown) {
            client::CardList cards;
            Area().GetHandCards(kOwn, cards);
            std::vector<int> held;
            std::copy_if(cards.begin(), cards.end(), std::back_inserter(held),
                         [](int card) { return card >= 0; });
            EXPECT_EQ(held, (std::vector<int>{40, 27, 2})); // sorted: spades, hearts, diamonds
        }
    }

    struct PermissionCase {
        const char* name;
        int lookerOn;
        int allowed;
        bool faceUp;
    } permissions[] = {
        {"withdrawn from this looker-on", own, 0, false},
        {"given to this looker-on", own, 1, true},
        {"withdrawn from another", own + 1, 0, true},
    };
    for (const PermissionCase& c : permissions) {
        SCOPED_TRACE(c.name);
        rig.Notify(msg::WatchedHand::kId, WatchedHandBody(kOwnChair, {40, 2, 27}, 3));
        ASSERT_TRUE(Area().IsHandFaceUp(kOwn));
        rig.Notify(msg::SeeCardsPermission::kId,
                   LayoutBytes(msg::SeeCardsPermission::kSize)
                       .I(msg::SeeCardsPermission::kLookerOn, c.lookerOn)
                       .I(msg::SeeCardsPermission::kAllowed, c.allowed)
                       .b);
        EXPECT_EQ(Area().IsHandFaceUp(kOwn) != 0, c.faceUp);
    }
}

// Asking to see the cards: once until timer 7 gives the button back, and not for a hand that is
// already face up.
TEST_F(LookerOn, AskingToSeeTheCardsWaitsForItsTimerAndSkipsAFaceUpHand)
{
    Area().SetHandCentred(kOwn, 2, List({0, 0}));
    Area().SetHandFaceDown(kOwn, 1);
    QPushButton* ask = rig.view->Button(CTableView::kIdAskSee);
    SendMessage(rig.view->Handle(), WM_COMMAND, CTableView::kIdAskSee, 0);
    EXPECT_EQ(Count(msg::AskSeeCards::kId), 1);
    EXPECT_FALSE(ask->isEnabled());
    Timer(CTableView::kTimerAskSee);
    EXPECT_TRUE(ask->isEnabled());
    Area().SetHandFaceDown(kOwn, 0);
    SendMessage(rig.view->Handle(), WM_COMMAND, CTableView::kIdAskSee, 0);
    EXPECT_EQ(Count(msg::AskSeeCards::kId), 1);
}

} // namespace

namespace
{

struct PigAndSheepRoom : TableViewTest {
    PigAndSheepRoom()
        : TableViewTest(0x10)
    {
    }
    // Whether the mark's picture stands at `at` in the table's back buffer (black is its key).
    bool MarkAt(const plat::Bitmap& mark, POINT at, int w, int h) const
    {
        const QImage& table = rig.view->BackBuffer();
        const QImage picture = mark.Image().convertToFormat(QImage::Format_RGB32);
        int seen = 0;
        for (int y = 0; y < h && y < picture.height(); ++y)
            for (int x = 0; x < w && x < picture.width(); ++x) {
                const QRgb p = picture.pixel(x, y) & 0xFFFFFF;
                if (p == 0)
                    continue;
                if (!table.valid(at.x + x, at.y + y) ||
                    (table.pixel(at.x + x, at.y + y) & 0xFFFFFF) != p)
                    return false;
                ++seen;
            }
        return seen > 0;
    }
};

// The pig and sheep marks stand beside the holder's name plate, apart or together as the
// holders are one seat or two.
TEST_F(PigAndSheepRoom, ThePigAndSheepMarksStandBesideTheHoldersPlates)
{
    const plat::Bitmap pig = skinppGetBitmapRes("Pig");
    const plat::Bitmap sheep = skinppGetBitmapRes("Sheep");
    ASSERT_FALSE(pig.IsNull());
    ASSERT_FALSE(sheep.IsNull());
    const int W = pig.Width();
    const int H = pig.Height();
    struct Case {
        int pig;
        int sheep;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {0, 2}, {1, 3}, {2, 0}, {3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("pig " + std::to_string(c.pig) + ", sheep " + std::to_string(c.sheep));
        rig.view->NewGameReset();
        rig.view->SetTablePigHolder(c.pig);
        rig.view->SetTableSheepHolder(c.sheep);
        rig.view->RedrawPigSheepMarks();
        const bool same = c.pig == c.sheep;
        auto corner = [&](int seat, bool isPig) -> POINT {
            const RECT r = rig.view->GetPlateRect(seat);
            switch (seat) {
            case 0:
                return same && !isPig ? POINT{r.right, r.bottom + H} : POINT{r.right, r.bottom};
            case 1:
                return same && isPig ? POINT{r.left - 2 * W, r.bottom}
                                     : POINT{r.left - W, r.bottom};
            case 2:
                if (same)
                    return {r.left - 10 - W, isPig ? r.top - 2 * H : r.top - H};
                return {isPig ? r.left - 10 - W : r.left - W, r.top - H};
            default:
                if (same)
                    return {isPig ? r.right + 10 : r.right + 10 + W, r.bottom - H};
                return {isPig ? r.right + 10 : r.right + 18, r.bottom - H};
            }
        };
        EXPECT_TRUE(MarkAt(pig, corner(c.pig, true), W, H));
        EXPECT_TRUE(MarkAt(sheep, corner(c.sheep, false), W, H));
    }
    rig.Save("pig-and-sheep-marks.png");
}

} // namespace

namespace
{

// The horizontal middle of the pure white (name) pixels in a rectangle of the table's buffer;
// -1 when there are none.
int WhiteMiddle(const QImage& image, const RECT& r)
{
    int left = -1;
    int right = -1;
    for (int y = std::max(0, int(r.top)); y < r.bottom && y < image.height(); ++y)
        for (int x = std::max(0, int(r.left)); x < r.right && x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF) {
                left = left < 0 ? x : std::min(left, x);
                right = std::max(right, x);
            }
    return left < 0 ? -1 : (left + right) / 2;
}

// A name is centred on the top and own plates, and a long one moves aside to leave the score
// its room: by 9 pixels for two bytes of the name past the first 21, the own seat's to the left
// and the top seat's to the right.
TEST_F(TableViewTest, TheNamePlateCentresANameAndMovesALongOneAside)
{
    struct Case {
        const char* name;
        int shift; // 9 x bytes / 2 + 10 x one score digit - 95, at least 0
    } cases[] = {{"ab", 0}, {"abcdefghijklmnopqrstuvwxyz0123", 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int chair = 0; chair < 4; ++chair)
            std::strcpy(rig.client.host.Room().MutablePlayer(chair)->name, c.name);
        rig.EnterRoom();
        rig.view->PaintNow();
        const int w = rig.view->width();
        const QImage& image = rig.view->BackBuffer();
        // A long name reaches past its plate.
        auto band = [&](int v) {
            const RECT r = rig.view->GetPlateRect(v);
            return RECT{r.left - 120, r.top, r.right + 120, r.bottom};
        };
        EXPECT_NEAR(WhiteMiddle(image, band(kOwn)), w / 2 - c.shift, 2);
        EXPECT_NEAR(WhiteMiddle(image, band(1)), w / 2 + c.shift, 2);
    }
    rig.Save("name-plates.png");
}

} // namespace

TEST_F(TableViewTest, ResultHidesTheStoppedClockAndReadyMarksTakeTheLastTrickAway)
{
    Deal({13}, 0, false);
    for (int v = 0; v <= kOwn; ++v)
        Area().SetPlayedCards(v, 1, List({20 + v}));
    rig.Notify(msg::GameResult::kId, ResultBody(0x21, 9));
    EXPECT_FALSE(rig.view->SeatPanel().IsClockVisible());
    // The left seat gets ready: its card goes, the others stay.
    std::vector<std::uint8_t> ready(msg::Place::kSize, 0);
    ready[msg::Place::kChair] = static_cast<std::uint8_t>(CTableBase::ViewPosToChair(0, 2));
    rig.view->OnPlayerReady(ready);
    EXPECT_TRUE(rig.view->SeatPanel().IsReady(0));
    EXPECT_EQ(Area().CountPlayedCards(0), 0);
    EXPECT_EQ(Area().CountPlayedCards(1), 1);
}

TEST_F(TableViewTest, PlayButtonComesOnlyOnceTheFinishedTrickIsOffTheTable)
{
    Deal({13, 14});
    for (int v = 0; v <= kOwn; ++v)
        Area().SetPlayedCards(v, 1, List({20 + v}));
    rig.view->ShowPlayButton(true);
    EXPECT_TRUE(rig.view->Button(CTableView::kIdPlay)->isVisible());
    for (int v = 0; v <= kOwn; ++v)
        EXPECT_EQ(Area().CountPlayedCards(v), 0) << v;
    // A trick still being played stays.
    Area().SetPlayedCards(0, 1, List({30}));
    rig.view->ShowPlayButton(true);
    EXPECT_EQ(Area().CountPlayedCards(0), 1);
}

TEST_F(TableViewTest, PlatesFollowWhoeverSitsOnTheChair)
{
    fw::RoomState& room = rig.client.host.Room();
    const int chair = CTableBase::ViewPosToChair(0, room.GetMyChair());
    fw::PlayerRecord& record = *room.MutablePlayer(chair);
    record.userId = -2;
    record.chair = chair;
    std::snprintf(record.name, sizeof record.name, "%s", "cpu two");
    rig.view->OnPlayerSeated(record);
    EXPECT_EQ(rig.view->SeatPanel().GetSeatName(0), "cpu two");
    rig.view->OnPlayerLeft(record);
    EXPECT_EQ(rig.view->SeatPanel().GetSeatName(0), "");
    EXPECT_EQ(rig.view->SeatPanel().GetSeat(0).userId, 0);
}

TEST_F(TableViewTest, AutoModeTakenWhileTheCardsGoOutKeepsItsBannerAndWaitsForTheWholeHand)
{
    rules::GameStartRecord start;
    start.gameCount = 1;
    start.turnSeconds = 15;
    start.levelRank = 1;
    start.currentChair = start.firstLeader = rig.client.host.Room().GetMyChair();
    const int hand[13] = {13, 14, 15, 16, 17, 18, 19, 20, 22, 23, 24, 25, 27};
    std::copy(std::begin(hand), std::end(hand), start.hand);
    rig.Click(CTableView::kIdStart);
    rig.Notify(msg::GameStart::kId, start.Write());
    for (int i = 0; i < 5; ++i)
        Timer(CCardArea::kDealTimer);
    ASSERT_NE(Area().Deal().timerId, 0);
    rig.Click(CTableView::kIdAutoPlay);
    ASSERT_TRUE(rig.view->IsAutoOverlayShown());
    const RECT banner = client::AutoBannerRect(TableRig::kW, TableRig::kH);
    const QPoint inside(banner.left + 125, banner.top + 17); // under the deck's piles
    const QColor shown = rig.view->BackBuffer().pixelColor(inside);
    // The own turn's clock runs out while the cards still go out: nothing is played yet.
    rig.view->SeatPanel().SetTurn(kOwn, 15);
    rig.view->SeatPanel().SetLeading(true);
    rig.view->SeatPanel().Clock().running = true;
    rig.view->StartSecondTimer();
    RunOutClock();
    EXPECT_EQ(Count(msg::PlayCards::kId), 0);
    for (int i = 0; i < 60 && Area().Deal().timerId != 0; ++i)
        Timer(CCardArea::kDealTimer);
    ASSERT_EQ(Area().Deal().timerId, 0);
    EXPECT_EQ(rig.view->BackBuffer().pixelColor(inside), shown);
    // Auto mode plays the two of clubs from the whole hand once the restarted clock has run
    // its first seconds.
    for (int i = 0; i < 5 && Count(msg::PlayCards::kId) == 0; ++i)
        Timer(CGameTableView::kClockTimer);
    ASSERT_EQ(Count(msg::PlayCards::kId), 1);
    EXPECT_EQ(sender.PlayedCards(0), std::vector<int>{13});
}
