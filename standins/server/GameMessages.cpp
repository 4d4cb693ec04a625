/*
 * Builds the bodies of table messages and reads the numbers clients send, as 32-bit fields at
 * fixed offsets. The builders append through a ByteWriter, so the order of the writes is the
 * layout, and a skipped or moved write shifts every field behind it. Bodies about one player begin
 * with his place, 16 bytes, and Sized brings some of them to a set length. No state is kept
 * between calls.
 */
#include "standins/server/GameMessages.h"

#include <algorithm>
#include <cstring>

#include "platform/core/ByteIo.h"

namespace srv
{
namespace
{

void WritePlace(plat::ByteWriter& w, const Place& place)
{
    for (const std::int32_t v : place)
        w.WriteI32(v);
}

// Pads or cuts the body to its fixed size.
Body Sized(Body body, std::size_t size)
{
    body.resize(size, 0);
    return body;
}

// A player's answer about another user: his place, +16 that user, +20 yes or no; 40 bytes.
Body AnswerBody(const Place& place, std::int32_t about, bool yes)
{
    Body b;
    plat::ByteWriter w(b);
    WritePlace(w, place);
    w.WriteI32(about);
    w.WriteI32(yes ? 1 : 0);
    return Sized(std::move(b), 40);
}

} // namespace

bool BodyInt(std::span<const std::uint8_t> body, std::size_t offset, std::int32_t& out)
{
    // All four bytes must be there: offset 36 needs a body of at least 40. On failure `out` keeps
    // its old value.
    if (body.size() < offset + 4)
        return false;
    out = static_cast<std::int32_t>(plat::GetU32LE(body.data() + offset));
    return true;
}

Body PlaceBody(const Place& place)
{
    Body b;
    plat::ByteWriter w(b);
    WritePlace(w, place);
    w.WriteZeros(16);
    return b;
}

Body PlayNoticeBody(const PlayNotice& n)
{
    // The six numbers take 24 bytes and the 36 zeros put opensTrick at 60; 16 more put the count
    // at 80 and the cards from 84 on. One card makes 88 bytes.
    Body b;
    plat::ByteWriter w(b);
    w.WriteI32(n.userId);
    w.WriteI32(n.chair);
    w.WriteI32(n.nextChair);
    w.WriteI32(n.trickComplete);
    w.WriteI32(n.playType);
    w.WriteI32(n.cardsLeft);
    w.WriteZeros(36);
    w.WriteI32(n.opensTrick);
    w.WriteZeros(16);
    w.WriteI32(static_cast<std::int32_t>(n.cards.size()));
    for (const std::int32_t card : n.cards)
        w.WriteI32(card);
    return b;
}

Body TrickTakenBody(int winner, const std::array<std::int32_t, 4>& points)
{
    Body b;
    plat::ByteWriter w(b);
    w.WriteI32(winner);
    for (const std::int32_t p : points)
        w.WriteI32(p);
    return b;
}

Body WatchedHandBody(int chair, std::span<const std::int32_t> cards)
{
    // Thirteen cards behind three numbers are 12 + 52 = 64 bytes, so with this cap Sized only ever
    // pads and never cuts a card.
    const std::size_t n = std::min<std::size_t>(cards.size(), 13);
    Body b;
    plat::ByteWriter w(b);
    w.WriteI32(0);
    w.WriteI32(chair);
    w.WriteI32(static_cast<std::int32_t>(n));
    for (std::size_t i = 0; i < n; ++i)
        w.WriteI32(cards[i]);
    return Sized(std::move(b), 64);
}

Body PermissionBody(const Place& decider, std::int32_t lookerOn, bool allowed)
{
    return AnswerBody(decider, lookerOn, allowed);
}

Body ExitRequestBody(const Place& requester, std::span<const std::uint8_t> reason)
{
    Body b;
    plat::ByteWriter w(b);
    WritePlace(w, requester);
    std::uint8_t text[kReasonSize] = {};
    // One byte is held back so the field still ends in a zero when the reason is long enough to
    // fill it.
    const std::size_t n = std::min(reason.size(), kReasonSize - 1);
    std::copy_n(reason.begin(), n, text);
    // Stop at the sender's own terminator so nothing behind it travels on.
    const auto end = std::find(text, text + n, 0);
    std::fill(end, text + kReasonSize, 0);
    w.WriteBytes(text);
    return b;
}

Body ExitReplyBody(const Place& answerer, std::int32_t requester, bool agreed)
{
    return AnswerBody(answerer, requester, agreed);
}

Body ExposeBody(const Place& player, std::span<const std::int32_t> cards, bool shown)
{
    const std::size_t n = std::min<std::size_t>(cards.size(), 4);
    Body b;
    plat::ByteWriter w(b);
    WritePlace(w, player);
    // All four slots are written whatever the count, which keeps `shown` at 32 and the count at
    // 36, where ReadExposeRequest reads them.
    for (std::size_t i = 0; i < 4; ++i)
        w.WriteI32(i < n ? cards[i] : 0);
    w.WriteI32(shown ? 1 : 0);
    w.WriteI32(static_cast<std::int32_t>(n));
    return Sized(std::move(b), kExposeSize);
}

Body ReplacementBody(const Place& player, std::span<const std::int32_t> cards)
{
    Body b;
    plat::ByteWriter w(b);
    WritePlace(w, player);
    w.WriteI32(static_cast<std::int32_t>(cards.size()));
    for (const std::int32_t card : cards)
        w.WriteI32(card);
    return b;
}

bool ReadExposeRequest(std::span<const std::uint8_t> body, ExposeRequest& out)
{
    std::int32_t count = 0;
    std::int32_t shown = 0;
    if (!BodyInt(body, 36, count) || !BodyInt(body, 32, shown) || count < 1 || count > 4)
        return false;
    // `out` is touched only once the checks have passed. The count at 36 was readable, so the body
    // has 40 bytes and even the fourth card, at 28, can be read without testing the result.
    out.cards.clear();
    for (int i = 0; i < count; ++i) {
        std::int32_t card = -1;
        BodyInt(body, 16 + 4 * static_cast<std::size_t>(i), card);
        out.cards.push_back(card);
    }
    out.shown = shown != 0;
    return true;
}

} // namespace srv
