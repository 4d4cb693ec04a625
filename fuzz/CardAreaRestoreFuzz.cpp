// A running deal rebuilt in the card area from the server's deal record, without windows. Byte 0
// is the seat: bits 0-1 the own chair, bit 2 no chair, bit 3 looking on, bit 4 the record as the
// enter reply stores it (any length, unchecked, then the entry fix-up) instead of a snapshot the
// deal state accepts. Byte 1 is the room's options, bytes 2-3 the own cards selected afterwards
// (low 13 bits), the rest the record.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "client/CardAreaLogic.h"
#include "client/GameState.h"

namespace
{

constexpr int kOwnView = 3;

void Restore(client::CardAreaLogic& area, const CGameState& state)
{
    // The order of the table view's restore: its play check reads the marks.
    area.RestoreMarks(state);
    area.RestoreCurrentTrick(state);
    area.RestoreHandsFromState(state);
}

bool SameTable(const client::CardAreaLogic& a, const client::CardAreaLogic& b)
{
    for (int v = 0; v < client::kSeats; ++v)
        if (a.Hand(v) != b.Hand(v) || a.Played(v) != b.Played(v))
            return false;
    return a.Marks().table == b.Marks().table && a.Marks().suitsLed == b.Marks().suitsLed &&
           a.LedCards() == b.LedCards() && a.LedSuit() == b.LedSuit();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    const std::uint8_t seat = data[0];
    const int options = data[1];
    const int selection = (data[2] | data[3] << 8) & 0x1FFF;
    // An exact-size copy, so that a read past the record is caught.
    const std::size_t length = size - 4;
    auto body = std::make_unique<std::uint8_t[]>(length > 0 ? length : 1);
    std::copy(data + 4, data + size, body.get());
    const std::span<const std::uint8_t> record(body.get(), length);

    CGameState state;
    if ((seat & 0x10) != 0) {
        const auto block = state.Data();
        std::copy_n(record.begin(), std::min(record.size(), block.size()), block.begin());
        state.EntryFixUp();
    } else if (!state.TakeSnapshot(record)) {
        return 0;
    }

    client::CardAreaLogic area;
    area.SetSeat({(seat & 0x4) != 0 ? -1 : seat & 0x3, (seat & 0x8) != 0, options});
    area.SetViewSize(800, 600);
    area.ResetHands();
    area.ResetPlayedAreas();
    area.LayoutDeck();
    Restore(area, state);
    // A second restore of the same record changes nothing.
    const client::CardAreaLogic once = area;
    Restore(area, state);
    if (!SameTable(once, area))
        __builtin_trap();

    // What the table view asks of the restored deal.
    client::CardList out;
    (void)area.ChooseAutoPlay(out);
    (void)area.ExposableCards();
    (void)area.PreselectFirstLead(state.GetGameCount());
    for (const int leading : {0, 1})
        (void)area.CheckSelection(kOwnView, leading);
    area.SelectNone(kOwnView);
    area.SelectAutoLead();
    (void)area.CheckSelection(kOwnView, 1);
    area.SelectNone(kOwnView);
    for (int i = 0; i < client::kHandSlots; ++i)
        if ((selection >> i & 1) != 0)
            area.SelectCard(kOwnView, i, 1);
    for (const int leading : {0, 1})
        (void)area.CheckSelection(kOwnView, leading);
    return 0;
}
