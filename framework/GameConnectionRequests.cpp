// The framework's requests of CGameConnection: each builds its body from the application's room
// state, sends it through Request and reads the reply.
#include <algorithm>
#include <array>
#include <cstring>

#include "framework/GameConnection.h"
#include "framework/GameHost.h"
#include "framework/GameRequests.h"
#include "framework/HallRecords.h"
#include "framework/RoomState.h"

namespace
{

// Called afresh for each request, so the header carries the seat as the room state holds it at
// that moment.
fw::GameRequestHeader OwnHeader(const fw::RoomState& room)
{
    fw::GameRequestHeader h;
    h.userId = room.GetUserId();
    h.roomId = room.GetRoomId();
    h.tableNo = room.GetTableNo();
    h.chair = room.GetMyChair();
    return h;
}

// Null when there is no application or when the room's player list does not hold the user's own
// id; FillEnterInfo and FillPlayerInfo both turn that into FALSE.
const fw::PlayerRecord* OwnRecord(const fw::GameHost* app)
{
    if (!app)
        return nullptr;
    const fw::RoomState& room = app->GetRoomState();
    return room.FindPlayer(room.GetUserId());
}

bool LookingOn(const fw::GameHost& app)
{
    return app.GetRoomState().GetLookOnFlag() != 0;
}

} // namespace

// Returns TRUE only when the two versions compare as Same. For the other verdicts errorText
// explains the difference, and at most one output is written: serverMajor for ClientTooOld,
// serverMinor for ClientOutdated. The caller must therefore initialise both and treat an unchanged
// one as not reported.
BOOL CGameConnection::CheckVersion(std::string& errorText, int& serverMajor, int& serverMinor)
{
    GameReply reply;
    int major = 0;
    int minor = 0;
    // The order matters: the reply is parsed only after Request succeeded. A missing application,
    // a failed request and an unreadable reply all end in the same busy text, which replaces
    // anything Request wrote.
    if (!m_app || !Request(errorText, fw::GM_CHECK_VERSION, {}, reply, 1) ||
        !fw::ReadVersionReply(reply.data, major, minor)) {
        errorText = "服务器繁忙，请稍候再试。";
        return FALSE;
    }
    const fw::VersionVerdict verdict =
        fw::CompareVersions(m_app->GetMajorVersion(), m_app->GetMinorVersion(), major, minor);
    if (verdict == fw::VersionVerdict::Same)
        return TRUE;
    errorText = fw::VersionText(verdict);
    if (verdict == fw::VersionVerdict::ClientTooOld)
        serverMajor = major;
    else if (verdict == fw::VersionVerdict::ClientOutdated)
        serverMinor = minor;
    return FALSE;
}

// On FALSE the output is left untouched, which EnterGame relies on to notice a missing record. Id
// and flags come from the user's own player record, the other fields from the room state and the
// application.
BOOL CGameConnection::FillEnterInfo(std::span<std::uint8_t, 108> out)
{
    const fw::PlayerRecord* own = OwnRecord(m_app);
    if (!own)
        return FALSE;
    const fw::RoomState& room = m_app->GetRoomState();
    fw::EnterInfo info;
    info.userId = own->userId;
    info.flags = own->flags;
    info.gameNumber = room.GetGameNumber();
    info.roomId = room.GetRoomId();
    info.tableNo = room.GetTableNo();
    info.chair = room.GetMyChair();
    info.machineId = m_app->GetMachineId();
    info.lookOn = room.GetLookOnFlag();
    info.enterParam = m_app->GetEnterParam();
    info.roomValue = room.GetRoomEnterParam();
    info.Write(out);
    return TRUE;
}

BOOL CGameConnection::FillPlayerInfo(std::span<std::uint8_t, 136> out)
{
    const fw::PlayerRecord* own = OwnRecord(m_app);
    if (!own)
        return FALSE;
    fw::PlayerWireRecord wire{};
    fw::PlayerRecordToWire(wire, *own);
    std::vector<std::uint8_t> bytes;
    plat::ByteWriter writer(bytes);
    wire.Write(writer);
    // The smaller of the two sizes bounds the copy, so a longer record is cut at 136 bytes and a
    // shorter one leaves the tail of the output as it was.
    std::copy_n(bytes.begin(), std::min(bytes.size(), out.size()), out.begin());
    return TRUE;
}

// Builds the body, sends it and waits for the reply. On RC_ENTER_OK it sets up the no-start
// timeout and the resuming flag, and keeps the game data that came along. A FALSE can come with an
// empty errorText when the server answers with another code; the frame's OnEnterGame then fills in
// a general text.
BOOL CGameConnection::EnterGame(std::string& errorText)
{
    if (!m_app)
        return FALSE;
    // The zero fill is needed: the results of both fill calls are ignored, and the test below
    // recognises an unfilled body by its zero start.
    std::array<std::uint8_t, fw::EnterInfo::kSize + fw::PlayerWireRecord::kSize> body{};
    FillEnterInfo(std::span<std::uint8_t, 108>(body.data(), 108));
    // The player record follows the enter info directly: bytes 0 to 107 hold the first, bytes 108
    // to 243 the second.
    FillPlayerInfo(std::span<std::uint8_t, 136>(body.data() + 108, 136));
    if (plat::GetU32LE(body.data()) == 0) {
        errorText = "对象不存在。";
        return FALSE;
    }
    const fw::RoomState& room = m_app->GetRoomState();
    // Both parts are always built, but only a random-seat room sends the player record; other
    // rooms send the enter info alone.
    const std::size_t length = room.IsRandomSeatRoom() ? body.size() : fw::EnterInfo::kSize;
    GameReply reply;
    if (!Request(errorText, fw::GM_ENTER_GAME, std::span(body.data(), length), reply, 1) ||
        reply.code != RC_ENTER_OK)
        return FALSE;
    m_app->InitNoStartTimeout();
    // Data in the reply means a game is already under way. A seated player then resumes it, while
    // a looker-on gets the flag 0 but still has the data stored.
    if (reply.data.empty()) {
        m_app->SetResumingGame(0);
    } else {
        m_app->SetResumingGame(LookingOn(*m_app) ? 0 : 1);
        StoreGameData(reply.data);
    }
    return TRUE;
}

// Overwrites the start of the application's game block and never runs past either side. With 300
// bytes of data and a block of 500, the first 300 change and the last 200 keep their old content;
// longer data is cut at the block's end.
void CGameConnection::StoreGameData(std::span<const std::uint8_t> data)
{
    if (!m_app || data.empty())
        return;
    const std::span<std::uint8_t> block = m_app->GetGameData();
    std::copy_n(data.begin(), std::min(data.size(), block.size()), block.begin());
}

// Shared by the requests whose body is nothing but the header. A TRUE result also proves m_app is
// not null, because of the short circuit, and QueryRunning relies on that. Callers that read the
// reply pass a wait of 1; SendReady passes 0.
BOOL CGameConnection::HeaderRequest(std::string& errorText, int type, GameReply& reply, int wait)
{
    return m_app && Request(errorText, type,
                            fw::BuildHeaderOnlyBody(OwnHeader(m_app->GetRoomState())), reply, wait);
}

BOOL CGameConnection::FetchGameData()
{
    std::string ignored;
    GameReply reply;
    if (!HeaderRequest(ignored, fw::GM_GET_GAME_SNAPSHOT, reply, 1) || reply.code != RC_SUCCESS ||
        reply.data.empty())
        return FALSE;
    StoreGameData(reply.data);
    return TRUE;
}

// FALSE means either that the request failed or that the server gave another code than
// RC_GAME_RUNNING; the caller cannot tell them apart.
BOOL CGameConnection::QueryRunning()
{
    std::string ignored;
    GameReply reply;
    if (!HeaderRequest(ignored, fw::GM_QUERY_RUNNING, reply, 1))
        return FALSE;
    // The room options are refreshed from the first four bytes whatever the reply code is, so
    // asking also has this side effect when no game runs.
    if (reply.data.size() >= 4)
        m_app->SetRoomOptions(static_cast<int>(plat::GetU32LE(reply.data.data())));
    return reply.code == RC_GAME_RUNNING;
}

BOOL CGameConnection::SendReady(std::string& errorText)
{
    errorText.clear();
    GameReply reply;
    return HeaderRequest(errorText, fw::GM_READY, reply, 0);
}

// The header always names this client, while userId and chair name the one who leaves. The two can
// differ: on a quit record from the hall, the frame passes the id and chair from that record.
BOOL CGameConnection::Leave(int type, std::string& errorText, int userId, int chair,
                            GameReply& reply, int wait)
{
    if (!m_app)
        return FALSE;
    const auto body =
        fw::BuildLeaveBody(OwnHeader(m_app->GetRoomState()), userId, chair, m_app->GetMachineId());
    return Request(errorText, type, body, reply, wait);
}

BOOL CGameConnection::SendLeave(int userId, int chair)
{
    std::string ignored;
    GameReply reply;
    return Leave(fw::GM_LEAVE, ignored, userId, chair, reply, 0);
}

// The result reads the other way round from the other requests: TRUE means the server refused and
// errorText holds the reason. FALSE means there is no refusal, which includes a request that
// failed, so the window's closing goes on in both cases.
BOOL CGameConnection::AskLeave(std::string& errorText, int userId, int chair)
{
    GameReply reply;
    if (!Leave(fw::GM_ASK_LEAVE, errorText, userId, chair, reply, 1))
        return FALSE;
    const std::optional<std::string> refusal = fw::AskLeaveText(reply.code, reply.data);
    if (!refusal)
        return FALSE;
    errorText = *refusal;
    return TRUE;
}

BOOL CGameConnection::Chat(int type, const std::string& gbkText)
{
    if (!m_app)
        return FALSE;
    std::string ignored;
    GameReply reply;
    const auto body =
        fw::BuildChatBody(OwnHeader(m_app->GetRoomState()), m_app->GetMachineId(), gbkText);
    return Request(ignored, type, body, reply, 0);
}

BOOL CGameConnection::SendChat(const std::string& gbkText)
{
    return Chat(fw::GM_CHAT, gbkText);
}

BOOL CGameConnection::SendChat2(const std::string& gbkText)
{
    return Chat(fw::GM_CHAT_NOECHO, gbkText);
}

// The chair is looked up from the room state, so callers need only the user id.
BOOL CGameConnection::CallPlayer(int userId)
{
    if (!m_app)
        return FALSE;
    const fw::RoomState& room = m_app->GetRoomState();
    std::string ignored;
    GameReply reply;
    return Request(ignored, fw::GM_CALL_PLAYER,
                   fw::BuildCallBody(OwnHeader(room), userId, room.GetPlayerChair(userId)), reply,
                   0);
}

BOOL CGameConnection::Send201180(int value)
{
    if (!m_app)
        return FALSE;
    std::string ignored;
    GameReply reply;
    return Request(ignored, fw::GM_REQUEST_201180,
                   fw::BuildValueBody(OwnHeader(m_app->GetRoomState()), value), reply, 0);
}

// Reports the round trips gathered since the previous report. The body is built before the three
// counters are zeroed, and they are zeroed even if the request then fails, so those samples are
// not carried into the next report. Without an application the user id is sent as 0.
BOOL CGameConnection::SendStatistics()
{
    const int userId = m_app ? m_app->GetRoomState().GetUserId() : 0;
    const auto body =
        fw::BuildStatisticsBody(userId, m_roundTripTotal, m_roundTripCount, m_roundTripMax);
    m_roundTripTotal = 0;
    m_roundTripCount = 0;
    m_roundTripMax = 0;
    std::string ignored;
    GameReply reply;
    return Request(ignored, fw::GM_NET_STATISTICS, body, reply, 0);
}

// The callers must have checked m_app, which is used here without a test. Only RC_SUCCESS returns
// TRUE and stops the no-start timer; the two silver codes may first put a question to the player
// and still return FALSE.
BOOL CGameConnection::StartCheck(std::string& errorText, int type)
{
    GameReply reply;
    if (!Request(errorText, type, fw::BuildHeaderOnlyBody(OwnHeader(m_app->GetRoomState())), reply,
                 1))
        return FALSE;
    // The asks read the silver at +8 and the limit at +12.
    const bool hasLimits = reply.data.size() >= 16;
    // The limit at +12 takes four bytes, hence the 16 needed above. With a shorter reply the
    // silver codes return FALSE without asking anything.
    switch (reply.code) {
    case RC_SUCCESS:
        m_app->StopNoStartTimer();
        return TRUE;
    case RC_SILVER_BELOW_MIN:
        if (hasLimits)
            m_app->AskTooLittleSilver(reply.data);
        return FALSE;
    case RC_SILVER_ABOVE_MAX:
        if (hasLimits)
            m_app->AskTooMuchSilver(reply.data);
        return FALSE;
    default:
        return FALSE;
    }
}

BOOL CGameConnection::Send201161(std::string& errorText)
{
    errorText.clear();
    return m_app ? StartCheck(errorText, fw::GM_START_CHECK) : FALSE;
}

// Refused without a request for a looker-on, and unless both room option bits are set; errorText
// is empty in those cases.
BOOL CGameConnection::Send201302(std::string& errorText)
{
    errorText.clear();
    if (!m_app || LookingOn(*m_app))
        return FALSE;
    const fw::RoomState& room = m_app->GetRoomState();
    if (!room.HasRoomOption2Bit1() || !room.HasRoomOption2Bit7())
        return FALSE;
    return StartCheck(errorText, fw::GM_START_CHECK_ALT);
}

// Only the too-often answer gets its own text, which goes to the caller and into the chat as well.
// Other refusal codes return FALSE with whatever Request left in errorText.
BOOL CGameConnection::ChangeTable(std::string& errorText)
{
    if (!m_app || LookingOn(*m_app))
        return FALSE;
    errorText.clear();
    GameReply reply;
    if (!HeaderRequest(errorText, fw::GM_CHANGE_TABLE, reply, 1))
        return FALSE;
    if (reply.code == RC_SUCCESS)
        return TRUE;
    if (reply.code == RC_CHANGE_TOO_OFTEN) {
        errorText = fw::kChangeTooOftenLine;
        m_app->AppendChatText(errorText);
    }
    return FALSE;
}

// The callers must have checked m_app. The output is written only when the reply succeeded and is
// at least as long as the output, so it is either filled completely or left alone.
BOOL CGameConnection::CofferQuery(std::string& errorText, int type, std::span<std::uint8_t> out,
                                  int& code)
{
    const fw::RoomState& room = m_app->GetRoomState();
    GameReply reply;
    const BOOL sent = Request(
        errorText, type,
        fw::BuildCofferQueryBody(room.GetUserId(), room.GetGameNumber(), m_app->GetMachineId()),
        reply, 1);
    // Set before the result is tested, so the caller gets the reply's code even when the request
    // failed.
    code = reply.code;
    if (!sent)
        return FALSE;
    if (reply.code == RC_SUCCESS && reply.data.size() >= out.size()) {
        std::copy_n(reply.data.begin(), out.size(), out.begin());
        return TRUE;
    }
    CommonResultText(errorText, reply.code);
    return FALSE;
}

BOOL CGameConnection::QueryCoffer(std::string& errorText, std::span<std::uint8_t, 32> out)
{
    if (!m_app || LookingOn(*m_app))
        return FALSE;
    errorText.clear();
    int code = 0;
    return CofferQuery(errorText, fw::GM_COFFER_QUERY, out, code);
}

// Unlike QueryCoffer, this is open to lookers-on and hands the reply code back to the caller.
BOOL CGameConnection::QueryProtection(std::string& errorText, std::span<std::uint8_t, 24> out,
                                      int& code)
{
    errorText.clear();
    code = 0;
    return m_app ? CofferQuery(errorText, fw::GM_COFFER_PROTECT_QUERY, out, code) : FALSE;
}

namespace
{

fw::TransferRequest MakeTransfer(const fw::GameHost& app, int amount, int answer)
{
    const fw::RoomState& room = app.GetRoomState();
    fw::TransferRequest t;
    t.userId = room.GetUserId();
    t.gameNumber = room.GetGameNumber();
    t.roomId = room.GetRoomId();
    t.tableNo = room.GetTableNo();
    t.chair = room.GetMyChair();
    t.amount = amount;
    t.answer = answer;
    t.machineId = app.GetMachineId();
    // The carried silver comes from the record seated at the user's own chair; with nobody
    // recorded there the field keeps its default.
    if (const fw::PlayerRecord* seated = room.Player(room.GetMyChair()))
        t.carried = seated->silver;
    return t;
}

} // namespace

BOOL CGameConnection::SaveSilver(std::string& errorText, int amount)
{
    // The caller shows the text whatever the outcome, so a refusal says why.
    if (!m_app || !m_app->CanUseCoffer()) {
        CommonResultText(errorText, RC_FEATURE_OFF);
        return FALSE;
    }
    errorText.clear();
    GameReply reply;
    if (!Request(errorText, fw::GM_COFFER_SAVE,
                 fw::BuildTransferBody(MakeTransfer(*m_app, amount, 0)), reply, 1))
        return FALSE;
    if (reply.code == RC_SUCCESS) {
        errorText.clear();
        return TRUE;
    }
    // A text made for this particular reply comes first; codes without one fall back to the common
    // result text.
    const auto text = fw::SaveReplyText(reply.code, reply.data, m_app->GetRoomState().GetCaption());
    if (text)
        errorText = *text;
    else
        CommonResultText(errorText, reply.code);
    return FALSE;
}

BOOL CGameConnection::TakeSilver(std::string& errorText, int amount, int answer)
{
    // The caller shows the text whatever the outcome, so a refusal says why.
    if (!m_app || !m_app->CanUseCoffer()) {
        CommonResultText(errorText, RC_FEATURE_OFF);
        return FALSE;
    }
    errorText.clear();
    GameReply reply;
    if (!Request(errorText, fw::GM_COFFER_TAKE,
                 fw::BuildTransferBody(MakeTransfer(*m_app, amount, answer)), reply, 1))
        return FALSE;
    // Unlike SaveSilver, which empties the text on success, this fills it for each answered
    // request, so a TRUE result also comes with a line to show.
    const auto text = fw::TakeReplyText(reply.code, reply.data, m_app->GetRoomState().GetCaption());
    if (text)
        errorText = *text;
    else
        CommonResultText(errorText, reply.code);
    return reply.code == RC_SUCCESS;
}
