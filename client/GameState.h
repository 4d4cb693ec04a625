#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "client/TableBase.h"
#include "rules/DealRecords.h"

namespace client
{
class ClientHost;
}

// The deal as this client sees it from its own chair: the 756-byte snapshot record, kept as the
// server's bytes (the framework copies the enter reply into it), and the count of the own
// automatic plays. Fields are read and written by their offsets in rules::GameSnapshotRecord.
// Everything that replaces or patches the record from the server is checked first: chairs 0-3,
// counts 0-13, plays 0-4; what fails is dropped with a log line and the record stays as it was.
class CGameState : public CTableBase
{
public:
    using Snapshot = rules::GameSnapshotRecord;
    static constexpr std::size_t kSize = Snapshot::kSize;
    static constexpr std::uint32_t kFlagDealing = 0x4;
    static constexpr std::uint32_t kFlagCalling = 0x8;
    static constexpr std::uint32_t kFlagPlaying = 0x100;

    CGameState() = default;

    void SetHost(client::ClientHost* host) { m_host = host; }
    std::span<std::uint8_t> Data() { return m_data; }
    std::span<const std::uint8_t> Data() const { return m_data; }

    // Whole records from the server; false (nothing changed) when not a valid whole record.
    bool TakeSnapshot(std::span<const std::uint8_t> bytes);
    bool TakeStartData(std::span<const std::uint8_t> bytes);
    static bool IsValidSnapshot(std::span<const std::uint8_t> bytes);
    // Level rank 0 becomes 1; a trump call under way counts at least one card shown.
    void EntryFixUp();

    int GetGameCount() const { return Get(offsetof(Snapshot, gameCount)); }
    int GetBaseStake() const { return Get(offsetof(Snapshot, baseStake)); }
    int GetMainChair() const { return Get(offsetof(Snapshot, mainChair)); }
    void SetMainChair(int chair) { Set(offsetof(Snapshot, mainChair), chair); }
    int GetCurrentChair() const { return Get(offsetof(Snapshot, currentChair)); }
    int GetStateFlags() const { return Get(offsetof(Snapshot, stateFlags)); }
    int GetFirstReceiver() const { return Get(offsetof(Snapshot, firstReceiver)); }
    int GetFirstLeader() const { return Get(offsetof(Snapshot, firstLeader)); }
    int GetTrumpSuit() const { return Get(offsetof(Snapshot, trumpSuit)); }
    void SetTrumpSuit(int suit) { Set(offsetof(Snapshot, trumpSuit), suit); }
    int GetLevelRank() const { return Get(offsetof(Snapshot, levelRank)); }
    int GetTurnSeconds() const { return Get(offsetof(Snapshot, turnSeconds)); }
    int GetBankerExtraSeconds() const { return Get(offsetof(Snapshot, paramB)); }
    int GetAutoPlayLimit() const { return Get(offsetof(Snapshot, paramD)); }
    int GetNoEscape() const { return Get(offsetof(Snapshot, anyOption4000)); }
    int GetLastCaller() const { return Get(offsetof(Snapshot, lastCaller)); }
    void SetLastCaller(int chair) { Set(offsetof(Snapshot, lastCaller), chair); }
    int GetCallWord() const { return Get(offsetof(Snapshot, callWord0)); }
    void SetCallWord(int word) { Set(offsetof(Snapshot, callWord0), word); }
    int GetCallShown() const { return Get(offsetof(Snapshot, callShown)); }
    void SetCallShown(int count) { Set(offsetof(Snapshot, callShown), count); }
    int GetTrickPlays() const { return Get(offsetof(Snapshot, trickPlays)); }
    int GetPoints(int chair) const { return At(offsetof(Snapshot, points), chair, 4); }
    void SetPoints(int chair, int points);
    int GetCardsHeld(int chair) const { return At(offsetof(Snapshot, cardsHeld), chair, 4); }
    int GetHandCard(int i) const { return At(offsetof(Snapshot, hand), i, 13); }
    int GetQueenPlayer() const { return Get(offsetof(Snapshot, queenPlayer)); }
    int GetJackPlayer() const { return Get(offsetof(Snapshot, jackPlayer)); }
    int GetSuitLed(int i) const { return At(offsetof(Snapshot, suitLed), i, 4); }
    int GetExitRequests(int chair) const { return At(offsetof(Snapshot, exitRequests), chair, 4); }
    void SetExitRequests(int chair, int count);

    // Tests on the state flags and the trick.
    bool IsDealingPhase() const; // 0x4 set, 0x8 clear
    bool IsCallingPhase() const; // 0x8 set, 0x100 clear
    bool IsPlayingPhase() const; // 0x100 set
    bool IsNoDeal() const { return GetStateFlags() == 0; }
    bool IsTrickEmpty() const { return GetTrickPlays() == 0; }
    // 26 x suit + rank - 1, suit 4 counted as 3.
    int GetTrumpCardCode() const;

    void DrawInfoCorner();
    void ClearAutoPlayCount() { m_autoPlays = 0; }
    int GetAutoPlayCount() const { return m_autoPlays; }
    // After the table view played for the own seat: warns, then acts at the table's limit.
    void OnAutoPlayed();
    // True while the warning that the limit is near is up: the own clock holds meanwhile, so
    // the box cannot cost the turn it warns about.
    bool IsAutoPlayWarningUp() const { return m_warningUp; }

    int Get(std::size_t offset) const;
    void Set(std::size_t offset, int value);

private:
    // Entry i of an int array at `offset`; 0 for an index outside it.
    int At(std::size_t offset, int i, int n) const;

    std::array<std::uint8_t, kSize> m_data{};
    int m_autoPlays = 0;
    bool m_warningUp = false;
    client::ClientHost* m_host = nullptr;
};
