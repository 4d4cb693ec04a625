/*
 * Turns game events into the byte bodies the server sends, and reads integers and exposure
 * requests out of the bodies it receives. A builder allocates a zero-filled vector sized for its
 * layout and then writes fields at the offsets named in rules::msg, so a field left unset goes out
 * as zero. Bodies about a player start through Placed, and the two yes-or-no notices share
 * AnswerBody. The functions keep no state, so they can be called in any order.
 */
#include "standins/server/GameTableBodies.h"

#include <algorithm>
#include <cstring>

namespace srv
{
namespace
{

// A zeroed body of `size` bytes that begins with the place.
Body Placed(const Place& place, std::size_t size)
{
    // The size is raised to at least the place's own, so the four writes below have room even when
    // a caller asks for less.
    Body b(std::max(size, msg::Place::kSize), 0);
    msg::PutI32(b, msg::Place::kUser, place[0]);
    msg::PutI32(b, msg::Place::kRoom, place[1]);
    msg::PutI32(b, msg::Place::kTable, place[2]);
    msg::PutI32(b, msg::Place::kChair, place[3]);
    return b;
}

// A player's answer about another user: his place, that user and yes or no.
Body AnswerBody(const Place& place, std::size_t size, std::size_t aboutAt, std::int32_t about,
                std::size_t yesAt, bool yes)
{
    Body b = Placed(place, size);
    msg::PutI32(b, aboutAt, about);
    msg::PutI32(b, yesAt, yes ? 1 : 0);
    return b;
}

// The caller must have sized the body for all the cards: n cards take 4 * n bytes from `at`, so
// with `at` 84 the third card lands at 92.
void PutCards(Body& b, std::size_t at, std::span<const std::int32_t> cards)
{
    for (std::size_t i = 0; i < cards.size(); ++i)
        msg::PutI32(b, at + 4 * i, cards[i]);
}

} // namespace

bool BodyInt(std::span<const std::uint8_t> body, std::size_t offset, std::int32_t& out)
{
    return msg::GetI32(body, offset, out);
}

Body PlaceBody(const Place& place)
{
    // One body serves both messages because their sizes agree; the build stops if either layout
    // changes alone.
    static_assert(msg::Ready::kSize == msg::AskSeeCards::kSize);
    return Placed(place, msg::Ready::kSize);
}

Body PlayNoticeBody(const PlayNotice& n)
{
    using L = msg::CardsPlayed;
    // The length follows the number of cards: with the cards at offset 84, a play of three gives
    // 84 + 12 = 96 bytes.
    Body b(L::kCards + 4 * n.cards.size(), 0);
    msg::PutI32(b, L::kUser, n.userId);
    msg::PutI32(b, L::kChair, n.chair);
    msg::PutI32(b, L::kNextChair, n.nextChair);
    msg::PutI32(b, L::kTrickComplete, n.trickComplete);
    msg::PutI32(b, L::kPlayType, n.playType);
    msg::PutI32(b, L::kCardsLeft, n.cardsLeft);
    msg::PutI32(b, L::kOpensTrick, n.opensTrick);
    msg::PutI32(b, L::kCount, static_cast<std::int32_t>(n.cards.size()));
    PutCards(b, L::kCards, n.cards);
    return b;
}

Body TrickTakenBody(int winner, const std::array<std::int32_t, 4>& points)
{
    using L = msg::TrickTaken;
    Body b(L::kSize, 0);
    msg::PutI32(b, L::kWinner, winner);
    PutCards(b, L::kPoints, points);
    return b;
}

Body WatchedHandBody(int chair, std::span<const std::int32_t> cards)
{
    using L = msg::WatchedHand;
    // Cards beyond the layout's maximum are dropped, and the count sent is the cut one, so it
    // matches the cards written.
    const std::size_t n = std::min<std::size_t>(cards.size(), L::kMaxCards);
    Body b(L::kSize, 0);
    msg::PutI32(b, L::kChair, chair);
    msg::PutI32(b, L::kCount, static_cast<std::int32_t>(n));
    PutCards(b, L::kCards, cards.first(n));
    return b;
}

Body PermissionBody(const Place& decider, std::int32_t lookerOn, bool allowed)
{
    using L = msg::SeeCardsPermission;
    return AnswerBody(decider, L::kSize, L::kLookerOn, lookerOn, L::kAllowed, allowed);
}

Body ExitRequestBody(const Place& requester, std::span<const std::uint8_t> reason)
{
    using L = msg::ExitRequestNotice;
    Body b = Placed(requester, L::kSize);
    // One byte of the field is held back, so the zero fill still ends the longest reason with a
    // terminator.
    const std::size_t n = std::min(reason.size(), L::kReasonSize - 1);
    // Stop at the sender's own terminator so nothing behind it travels on.
    const auto end = std::find(reason.begin(), reason.begin() + static_cast<std::ptrdiff_t>(n), 0);
    std::copy(reason.begin(), end, b.begin() + L::kReason);
    return b;
}

Body ExitReplyBody(const Place& answerer, std::int32_t requester, bool agreed)
{
    using L = msg::ExitReplyNotice;
    return AnswerBody(answerer, L::kSize, L::kRequester, requester, L::kAgreed, agreed);
}

Body ExposeBody(const Place& player, std::span<const std::int32_t> cards, bool shown)
{
    using L = msg::Expose;
    const std::size_t n = std::min<std::size_t>(cards.size(), L::kMaxCards);
    Body b = Placed(player, L::kSize);
    PutCards(b, L::kCards, cards.first(n));
    msg::PutI32(b, L::kShown, shown ? 1 : 0);
    msg::PutI32(b, L::kCount, static_cast<std::int32_t>(n));
    return b;
}

Body ReplacementBody(const Place& player, std::span<const std::int32_t> cards)
{
    using L = msg::PlayReplaced;
    Body b = Placed(player, L::kCards + 4 * cards.size());
    msg::PutI32(b, L::kCount, static_cast<std::int32_t>(cards.size()));
    PutCards(b, L::kCards, cards);
    return b;
}

// `out` is changed only after the count and the shown flag were read and the count was in range,
// so a false return leaves it as it was.
bool ReadExposeRequest(std::span<const std::uint8_t> body, ExposeRequest& out)
{
    using L = msg::Expose;
    std::int32_t count = 0;
    std::int32_t shown = 0;
    if (!BodyInt(body, L::kCount, count) || !BodyInt(body, L::kShown, shown) || count < 1 ||
        count > L::kMaxCards)
        return false;
    out.cards.clear();
    for (int i = 0; i < count; ++i) {
        // The count lies behind the four cards in this layout, so a body long enough to yield the
        // count also holds each card read here.
        std::int32_t card = -1;
        BodyInt(body, L::kCards + 4 * static_cast<std::size_t>(i), card);
        out.cards.push_back(card);
    }
    out.shown = shown != 0;
    return true;
}

} // namespace srv
