/*
 * Keeps the deal as little-endian record bytes and answers questions about it. Server data enters
 * through TakeSnapshot, which replaces the whole record, or TakeStartData, which patches single
 * fields; both finish their checks before the first byte is written. Field access goes through Get
 * and Set, which stay inside the record. Beside the record the class counts the own automatic
 * plays, and OnAutoPlayed warns or acts through the host as the table's limit is reached.
 */
#include "client/GameState.h"

#include <algorithm>
#include <cstdio>

#include "client/ClientViews.h"
#include "framework/RoomState.h"
#include "net/OxtLog.h"
#include "platform/core/ByteIo.h"

namespace
{

constexpr int kChairs = 4;
constexpr int kHand = 13;

bool ChairOrNone(int chair)
{
    return chair >= -1 && chair < kChairs;
}

bool InRange(int v, int lo, int hi)
{
    return v >= lo && v <= hi;
}

std::string Format(const char* format, int value)
{
    char text[256];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

bool CGameState::IsValidSnapshot(std::span<const std::uint8_t> bytes)
{
    Snapshot r;
    if (bytes.size() != kSize || !r.Read(bytes))
        return false;
    for (const int chair : {r.mainChair, r.currentChair, r.firstReceiver, r.firstLeader,
                            r.lastCaller, r.queenPlayer, r.jackPlayer})
        if (!ChairOrNone(chair))
            return false;
    // trickPlays bounds the loop below, so it is tested before it serves as an index limit. With 2
    // plays only trickChairs[0] and [1] are checked, and there -1 is refused.
    if (!InRange(r.trickPlays, 0, kChairs))
        return false;
    for (int i = 0; i < r.trickPlays; ++i)
        if (!InRange(r.trickChairs[i], 0, kChairs - 1))
            return false;
    for (int c = 0; c < kChairs; ++c)
        if (!InRange(r.cardsHeld[c], 0, kHand) || !InRange(r.takenCount[c], 0, 16))
            return false;
    return true;
}

bool CGameState::TakeSnapshot(std::span<const std::uint8_t> bytes)
{
    if (!IsValidSnapshot(bytes)) {
        OxtLogWrite("deal snapshot dropped: %zu bytes or a field out of range", bytes.size());
        return false;
    }
    std::copy(bytes.begin(), bytes.end(), m_data.begin());
    return true;
}

bool CGameState::TakeStartData(std::span<const std::uint8_t> bytes)
{
    rules::GameStartRecord s;
    bool valid = bytes.size() >= rules::GameStartRecord::kSize &&
                 s.Read(bytes.first(rules::GameStartRecord::kSize));
    for (const int chair : {s.mainChair, s.currentChair, s.firstReceiver, s.firstLeader})
        valid = valid && ChairOrNone(chair);
    if (!valid) {
        OxtLogWrite("game start dropped: %zu bytes or a chair out of range", bytes.size());
        return false;
    }
    // Start offsets 0-20 land on 0-20, the rest one word later: the start record has no flags,
    // and the flags of the record stay as they are.
    Set(offsetof(Snapshot, gameCount), s.gameCount);
    Set(offsetof(Snapshot, levelGoal), s.levelGoal);
    Set(offsetof(Snapshot, multiplier), s.multiplier);
    Set(offsetof(Snapshot, baseStake), s.baseStake);
    Set(offsetof(Snapshot, mainChair), s.mainChair);
    Set(offsetof(Snapshot, currentChair), s.currentChair);
    Set(offsetof(Snapshot, firstReceiver), s.firstReceiver);
    Set(offsetof(Snapshot, firstLeader), s.firstLeader);
    Set(offsetof(Snapshot, trumpSuit), s.trumpSuit);
    Set(offsetof(Snapshot, levelRank), s.levelRank);
    Set(offsetof(Snapshot, turnSeconds), s.turnSeconds);
    Set(offsetof(Snapshot, paramA), s.paramA);
    Set(offsetof(Snapshot, paramB), s.paramB);
    Set(offsetof(Snapshot, paramD), s.paramD);
    Set(offsetof(Snapshot, paramC), s.paramC);
    Set(offsetof(Snapshot, anyOption4000), s.anyOption4000);
    for (int i = 0; i < kHand; ++i)
        Set(offsetof(Snapshot, hand) + 4 * static_cast<std::size_t>(i), s.hand[i]);
    // The copies above set neither value, so the last deal's call and automatic plays would
    // otherwise count on into this one.
    SetCallShown(0);
    m_autoPlays = 0;
    return true;
}

void CGameState::EntryFixUp()
{
    // Rank 0 would push GetTrumpCardCode into the block before: suit 1 with rank 0 gives 25, with
    // rank 1 it gives 26. A later snapshot overwrites this, so the call belongs after the record
    // is filled.
    if (GetLevelRank() == 0)
        Set(offsetof(Snapshot, levelRank), 1);
    if (IsCallingPhase() && GetCallShown() == 0)
        SetCallShown(1);
}

void CGameState::SetPoints(int chair, int points)
{
    // Set guards only the record's end, so without this test chair 4 would land behind the points
    // array.
    if (chair >= 0 && chair < kChairs)
        Set(offsetof(Snapshot, points) + 4 * static_cast<std::size_t>(chair), points);
}

void CGameState::SetExitRequests(int chair, int count)
{
    if (chair >= 0 && chair < kChairs)
        Set(offsetof(Snapshot, exitRequests) + 4 * static_cast<std::size_t>(chair), count);
}

bool CGameState::IsDealingPhase() const
{
    // Of the flag values 0x4, 0xC and 0x10C the first passes only this test, the second only
    // IsCallingPhase, the third only IsPlayingPhase.
    const auto f = static_cast<std::uint32_t>(GetStateFlags());
    return (f & kFlagDealing) != 0 && (f & kFlagCalling) == 0;
}

bool CGameState::IsCallingPhase() const
{
    const auto f = static_cast<std::uint32_t>(GetStateFlags());
    return (f & kFlagCalling) != 0 && (f & kFlagPlaying) == 0;
}

bool CGameState::IsPlayingPhase() const
{
    return (static_cast<std::uint32_t>(GetStateFlags()) & kFlagPlaying) != 0;
}

int CGameState::GetTrumpCardCode() const
{
    const int suit = GetTrumpSuit() == 4 ? 3 : GetTrumpSuit();
    // Each suit spans 26 codes: suit 2, rank 5 gives 52 + 4 = 56, and suit 4, rank 1 gives 78.
    return 26 * suit + GetLevelRank() - 1;
}

void CGameState::DrawInfoCorner()
{
    if (client::TableViewSink* view = m_host ? m_host->TableView() : nullptr)
        view->RepaintInfoCorner();
}

void CGameState::OnAutoPlayed()
{
    const int limit = GetAutoPlayLimit();
    if (!m_host || m_host->GameRoom().GetLookOnFlag() != 0 || limit == 0)
        return;
    // With a limit of 5, plays 1 to 3 pass silently, the fourth warns and the fifth acts; a limit
    // of 1 acts with no warning.
    ++m_autoPlays;
    if (m_autoPlays == limit - 1) {
        // The flag has to be up before the box opens and down once it has closed; otherwise the
        // own clock would run on behind the box or stay held after it.
        m_warningUp = true;
        m_host->TimedMessageBox(
            Format(GetNoEscape()
                       ? "警告！您已经有%d次自动出牌，再次出现这种情况，系统将替你出牌！！！"
                       : "警告！您已经有%d次自动出牌，再次出现这种情况，系统将作断线逃跑处理！！！",
                   m_autoPlays),
            10, 0);
        m_warningUp = false;
        return;
    }
    if (m_autoPlays < limit)
        return;
    // The count is not reset here, so a further automatic play in the same deal enters auto mode
    // again.
    if (GetNoEscape()) {
        if (client::TableViewSink* view = m_host->TableView())
            view->EnterAutoMode();
        return;
    }
    // Leaving comes before the box, so its 5 seconds do not delay it; the window is closed last.
    m_host->LeaveGame();
    m_host->TimedMessageBox(Format("您已经有%d次自动出牌，系统对此作断线逃跑处理。", m_autoPlays),
                            5, 0);
    m_host->CloseMainWindow();
}

int CGameState::Get(std::size_t offset) const
{
    // Comparing with kSize - 4 avoids the wrap that offset + 4 could have for a huge offset. The
    // last readable offset is 752.
    if (offset > kSize - 4)
        return 0;
    return static_cast<std::int32_t>(plat::GetU32LE(m_data.data() + offset));
}

void CGameState::Set(std::size_t offset, int value)
{
    if (offset <= kSize - 4)
        plat::PutU32LE(m_data.data() + offset, static_cast<std::uint32_t>(value));
}

int CGameState::At(std::size_t offset, int i, int n) const
{
    return i >= 0 && i < n ? Get(offset + 4 * static_cast<std::size_t>(i)) : 0;
}
