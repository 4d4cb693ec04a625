/*
 * Takes a server notification, checks the body of a game id against that id's layout and hands it
 * to one handler; other ids go to the base class. A handler that changes the game state does so
 * before it tells the views, so they see the new values, and several end with a chat line. The
 * table view, side panel and player pane are fetched anew for each notification and may be null,
 * so each is tested before use. Most handlers read fields at fixed offsets without measuring the
 * body again, because they rely on the check in OnNotify.
 */
#include "client/ServerNotify.h"

#include <cstdio>
#include <string>

#include "client/ClientViews.h"
#include "client/ExitAnswer.h"
#include "client/GameChatLines.h"
#include "client/GameState.h"
#include "framework/RoomState.h"
#include "net/OxtLog.h"
#include "rules/GameMessages.h"

namespace msg = rules::msg;

namespace
{

constexpr int kSoundBankerDecided = 2008;
constexpr int kSoundAsync = 5;

// Seats are numbered 0 to 3. A chair of -1 fails here, so the fields where -1 is allowed are
// range-checked by hand in IsValidGameBody.
bool Chair(int chair)
{
    return chair >= 0 && chair < 4;
}

// A played or shown hand: the chair, and a count the body holds.
bool ValidPlay(std::span<const std::uint8_t> body)
{
    using L = msg::CardsPlayed;
    // The tests run left to right, so a negative count is refused before the cast to size_t could
    // turn it into a huge number. With n = 3 the body must reach at least 12 bytes past kCards.
    const int n = msg::I32At(body, L::kCount);
    return Chair(msg::I32At(body, L::kChair)) && n >= 0 && n <= L::kMaxCards &&
           body.size() >= L::kCards + 4 * static_cast<std::size_t>(n);
}

// Names in the room's records are GBK; the chat takes UTF-8, and no tag from a name.
std::string Name(const std::string& gbk)
{
    return client::ChatName(gbk);
}

// The arguments pass through C varargs, so a std::string has to be given as c_str(). A temporary's
// c_str() is fine, since it lives until the call has returned.
template <class... A> std::string Format(const char* format, A... args)
{
    // This pass only measures: snprintf returns the length without the NUL, or a negative number
    // on an encoding error, which ends up as an empty string.
    const int n = std::snprintf(nullptr, 0, format, args...);
    std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    // For a text of 5 characters the size given is 6, and the NUL lands on the string's own
    // terminator, which may be overwritten with zero.
    std::snprintf(out.data(), out.size() + 1, format, args...);
    return out;
}

} // namespace

// Doubles as the test for what counts as a game id: OnNotify sends an id without an entry here to
// the framework, even if its own switch has a case for it. A new notification therefore needs an
// entry here and a case there, plus range checks in IsValidGameBody if its fields are used as
// indexes.
std::optional<std::size_t> CServerNotify::GameMinimumLength(int id)
{
    switch (id) {
    case msg::ReadyNotice::kId:
        return msg::ReadyNotice::kSize;
    case msg::GameStart::kId:
        return msg::GameStart::kSize;
    case msg::GameResult::kId:
        return msg::GameResult::kSize;
    case msg::TrickTaken::kId:
        return msg::TrickTaken::kSize;
    case msg::SeeCardsAsked::kId:
        return msg::SeeCardsAsked::kSize;
    case msg::SeeCardsPermission::kId:
        return msg::SeeCardsPermission::kSize;
    case msg::CardsPlayed::kId:
    // A shown hand has the same layout as played cards, so both ids share one size.
    case msg::CardsPlayed::kShowCardsId:
        return msg::CardsPlayed::kSize;
    case msg::WatchedHand::kId:
        return msg::WatchedHand::kSize;
    case msg::TrumpCalled::kId:
        return msg::TrumpCalled::kSize;
    case msg::BankerDecided::kId:
        return msg::BankerDecided::kSize;
    case msg::PlayStart::kId:
        return msg::PlayStart::kSize;
    case msg::ExitRequestNotice::kId:
        return msg::ExitRequestNotice::kSize;
    case msg::ExitReplyNotice::kId:
        return msg::ExitReplyNotice::kSize;
    case msg::Expose::kId:
        return msg::Expose::kSize;
    default:
        return std::nullopt;
    }
}

bool CServerNotify::IsValidGameBody(int id, std::span<const std::uint8_t> body)
{
    // The length has to be settled before the switch, whose cases read fields at fixed offsets.
    // Ids without a case there pass on length alone.
    const std::optional<std::size_t> minimum = GameMinimumLength(id);
    if (!minimum || body.size() < *minimum)
        return false;
    switch (id) {
    case msg::CardsPlayed::kId:
        // Only a play names the chair to move next, so a shown hand is not tested for it.
        return ValidPlay(body) && Chair(msg::I32At(body, msg::CardsPlayed::kNextChair));
    case msg::CardsPlayed::kShowCardsId:
        return ValidPlay(body);
    case msg::WatchedHand::kId: {
        const int n = msg::I32At(body, msg::WatchedHand::kCount);
        return Chair(msg::I32At(body, msg::WatchedHand::kChair)) && n >= 0 &&
               n <= msg::WatchedHand::kMaxCards;
    }
    case msg::TrickTaken::kId:
        return Chair(msg::I32At(body, msg::TrickTaken::kWinner));
    // The banker must be a real seat, but a caller of -1 is accepted: OnBankerDecided then names
    // the system instead of a player.
    case msg::BankerDecided::kId:
        return Chair(msg::I32At(body, msg::BankerDecided::kMainChair)) &&
               msg::I32At(body, msg::BankerDecided::kCaller) >= -1 &&
               msg::I32At(body, msg::BankerDecided::kCaller) < 4;
    case msg::TrumpCalled::kId:
        return msg::I32At(body, msg::TrumpCalled::kCaller) >= -1 &&
               msg::I32At(body, msg::TrumpCalled::kCaller) < 4;
    case msg::Expose::kId: {
        const int n = msg::I32At(body, msg::Expose::kCount);
        return Chair(msg::I32At(body, msg::Place::kChair)) && n >= 0 && n <= msg::Expose::kMaxCards;
    }
    default:
        return true;
    }
}

void CServerNotify::OnNotify(int id, const std::uint8_t* body, std::size_t length)
{
    // Tested before the client pointers, so framework notifications still get through when
    // SetClient has not been called.
    if (!GameMinimumLength(id)) {
        CGameNotify::OnNotify(id, body, length);
        return;
    }
    // The private handlers use both pointers without testing them. A game notification that comes
    // before SetClient is dropped without a log line.
    if (!m_client || !m_state)
        return;
    // A null body becomes an empty span whatever length was passed, so it is measured as zero
    // bytes and not read.
    const Body b = body ? Body(body, length) : Body();
    if (!IsValidGameBody(id, b)) {
        OxtLogWrite("game notification %d dropped: %zu bytes or a field out of range", id,
                    b.size());
        return;
    }
    switch (id) {
    case msg::ReadyNotice::kId:
        return OnPlayerReady(b);
    case msg::GameStart::kId:
        return OnGameStart(b);
    case msg::GameResult::kId:
        return OnGameResult(b);
    case msg::TrickTaken::kId:
        return OnTrickTaken(b);
    case msg::SeeCardsAsked::kId:
        return OnSeeCardsRequest(b);
    case msg::SeeCardsPermission::kId:
        return OnSeeCardsPermission(b);
    case msg::CardsPlayed::kId:
        return OnCardsPlayed(b);
    case msg::CardsPlayed::kShowCardsId:
        return OnShowPlayerCards(b);
    case msg::WatchedHand::kId:
        return OnWatchedHand(b);
    case msg::TrumpCalled::kId:
        return OnTrumpCalled(b);
    case msg::BankerDecided::kId:
        return OnBankerDecided(b);
    case msg::PlayStart::kId:
        return OnPlayStart(b);
    case msg::ExitRequestNotice::kId:
        return OnExitRequest(b);
    case msg::ExitReplyNotice::kId:
        OnExitReply(b);
        // The framework has no case for it; it still sees the id.
        CGameNotify::OnNotify(id, body, length);
        return;
    case msg::Expose::kId:
        return OnCardsExposed(b);
    }
}

void CServerNotify::OnScoresUpdate(std::span<const std::uint8_t> body)
{
    CGameNotify::OnScoresUpdate(body);
}

void CServerNotify::OnTableGameOver(std::span<const std::uint8_t> body)
{
    // The framework's part runs first, while the main window has not yet been told to close.
    CGameNotify::OnTableGameOver(body);
    if (!m_client)
        return;
    m_client->BringMainToFront();
    // The int at byte 4 is a chair. A non-zero int at byte 8 selects the forced-exit text, whose
    // amounts come from bytes 24 and 20 with the sign turned: -200 and -10 are shown as 200 and
    // 10.
    const std::string name = Name(m_client->GameRoom().GetChairPlayerFullName(msg::I32At(body, 4)));
    // Negated in 64 bits: the server's amount may be any int, the lowest included.
    const std::string text =
        msg::I32At(body, 8) != 0
            ? Format("%s 已经强行退出，游戏结束。(扣除%lld两,%lld分)", name.c_str(),
                     -static_cast<long long>(msg::I32At(body, 24)), -static_cast<long long>(msg::I32At(body, 20)))
            : Format("%s 已经离开，游戏结束。", name.c_str());
    m_client->TimedMessageBox(text, 10, 65);
    // Closing comes last, after the message box call has returned, and nothing here touches the
    // client afterwards.
    m_client->CloseMainWindow();
}

// Expects finished markup in UTF-8, so a player's name must have gone through Name first. m_client
// must be set.
void CServerNotify::Chat(const std::string& markup)
{
    if (m_client->HasChatPane())
        m_client->AppendChatText(markup);
}

void CServerNotify::OnPlayerReady(Body body)
{
    // Repeats the checks of OnNotify because this handler is public and can be entered without
    // passing through them.
    if (!m_client || body.size() < msg::ReadyNotice::kSize)
        return;
    const std::string name =
        Name(m_client->GameRoom().GetPlayerFullName(msg::I32At(body, msg::Place::kUser)));
    Chat(client::PlayerStartedLine(name));
    if (client::TableViewSink* view = m_client->TableView())
        view->OnPlayerReady(body);
}

void CServerNotify::OnGameStart(Body body)
{
    // If the start data is refused, the chat, the table and the taken cards all stay as they were.
    if (!m_state->TakeStartData(body))
        return;
    // Game count and stake are read from the state, so this has to follow TakeStartData.
    Chat(client::RoundHeaderLine(m_state->GetGameCount(), m_state->GetBaseStake()));
    if (client::TableViewSink* view = m_client->TableView())
        view->OnGameStart();
    if (client::SidePanelSink* side = m_client->SidePanel())
        side->ClearTakenCards();
}

void CServerNotify::OnGameResult(Body body)
{
    if (client::PlayerPaneSink* pane = m_client->PlayerPane())
        pane->UpdateSeatedScores(body);
    if (client::TableViewSink* view = m_client->TableView())
        view->OnGameResult(body);
}

void CServerNotify::OnTrickTaken(Body body)
{
    if (client::TableViewSink* view = m_client->TableView())
        view->OnTrickTaken(body);
}

void CServerNotify::OnSeeCardsRequest(Body body)
{
    const int asker = msg::I32At(body, msg::SeeCardsAsked::kAsker);
    // Either condition drops the request silently: no popup opens, no chat line appears and
    // nothing is answered from here.
    if (m_client->GetRejectKanPaiAsk() != 0 || m_client->GameRoom().IsUnwelcomePlayer(asker) != 0)
        return;
    if (client::PlayerPaneSink* pane = m_client->PlayerPane())
        pane->ShowLookOnRequestPopup(asker);
}

void CServerNotify::OnSeeCardsPermission(Body body)
{
    using L = msg::SeeCardsPermission;
    if (client::TableViewSink* view = m_client->TableView())
        view->OnSeeCardsPermission(body);
    const fw::RoomState& room = m_client->GameRoom();
    Chat(client::SeeCardsLine(Name(room.GetPlayerName(msg::I32At(body, L::kDecider))),
                              msg::I32At(body, L::kAllowed),
                              Name(room.GetPlayerName(msg::I32At(body, L::kLookerOn)))));
}

void CServerNotify::OnCardsPlayed(Body body)
{
    if (client::TableViewSink* view = m_client->TableView())
        view->OnCardsPlayed(body);
}

void CServerNotify::OnShowPlayerCards(Body body)
{
    if (client::TableViewSink* view = m_client->TableView())
        view->OnShowPlayerCards(body);
}

void CServerNotify::OnWatchedHand(Body body)
{
    if (client::TableViewSink* view = m_client->TableView())
        view->OnWatchedHand(body);
}

void CServerNotify::OnTrumpCalled(Body body)
{
    using L = msg::TrumpCalled;
    // The call is stored before the info corner is drawn and before the view is told. The caller
    // may be -1 here.
    m_state->SetCallWord(msg::I32At(body, L::kWord));
    m_state->SetCallShown(msg::I32At(body, L::kShown));
    m_state->SetLastCaller(msg::I32At(body, L::kCaller));
    m_state->DrawInfoCorner();
    if (client::TableViewSink* view = m_client->TableView())
        view->OnTrumpCalled(body);
}

void CServerNotify::OnBankerDecided(Body body)
{
    using L = msg::BankerDecided;
    m_client->PlayGameSound(kSoundBankerDecided, kSoundAsync);
    const int shown = msg::I32At(body, L::kShown);
    const int caller = msg::I32At(body, L::kCaller);
    const int banker = msg::I32At(body, L::kMainChair);
    m_state->SetMainChair(banker);
    // A shown count of 0 is stored as 1, while 3 stays 3. The view gets the raw body and so still
    // reads the 0.
    m_state->SetCallShown(shown == 0 ? 1 : shown);
    m_state->SetTrumpSuit(msg::I32At(body, L::kSuit));
    m_state->SetCallWord(msg::I32At(body, L::kWord));
    m_state->SetLastCaller(caller);
    if (client::TableViewSink* view = m_client->TableView())
        view->OnBankerDecided(body);
    const fw::RoomState& room = m_client->GameRoom();
    // A caller of -1 must not reach the chair lookup. The banker needs no such test, as the body
    // check admits only 0 to 3.
    const std::string callerName = caller == -1 ? "系统" : Name(room.GetChairPlayerName(caller));
    Chat(client::CallResultLine(callerName, Name(room.GetChairPlayerName(banker))));
}

// No field is read, but the body still had to meet the minimum length to get here.
void CServerNotify::OnPlayStart(Body)
{
    if (client::TableViewSink* view = m_client->TableView())
        view->OnPlayStart();
}

void CServerNotify::OnExitRequest(Body body)
{
    using L = msg::ExitRequestNotice;
    // The field need not be terminated: one byte more for the NUL.
    char reason[L::kReasonSize + 1] = {};
    std::copy_n(body.begin() + L::kReason, L::kReasonSize, reason);
    const int requester = msg::I32At(body, L::kRequester);
    // The reason lies in this function's stack buffer and is gone on return, so it may not be kept
    // by pointer.
    if (client::PlayerPaneSink* pane = m_client->PlayerPane())
        pane->ShowExitRequestPopup(requester, reason);
    Chat(Format(" <c=%d>%s请求退出 \r\n", client::kChatNoticeColour,
                Name(m_client->GameRoom().GetPlayerName(requester)).c_str()));
}

void CServerNotify::OnExitReply(Body body)
{
    using L = msg::ExitReplyNotice;
    const fw::RoomState& room = m_client->GameRoom();
    // Answerer and requester are looked up with GetPlayerName, not by chair as in OnBankerDecided.
    Chat(client::ExitReplyLine(Name(room.GetPlayerName(msg::I32At(body, L::kAnswerer))),
                               msg::I32At(body, L::kAgreed),
                               Name(room.GetPlayerName(msg::I32At(body, L::kRequester)))));
}

void CServerNotify::OnCardsExposed(Body body)
{
    if (client::TableViewSink* view = m_client->TableView())
        view->OnCardsExposed(body);
}
