/*
 * Turns fixed-size room, table and player records into bytes and back, and copies player data
 * between its two layouts. Reading and writing hand a small functor to one field list per record
 * type, and each call moves the reader or writer on by one field. Compile-time checks hold the
 * structs to fixed sizes and offsets. The two conversions at the end work in memory on a second
 * list, which pairs the fields of both player layouts.
 */
#include "framework/HallRecords.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

namespace fw
{

// A changed field type or length stops the build here instead of shifting the bytes exchanged. For
// example, name at 20 and advertBase at 84 leave 64 bytes for the name.
static_assert(sizeof(RoomRecord) == RoomRecord::kSize);
static_assert(offsetof(RoomRecord, roomNumber) == 12);
static_assert(offsetof(RoomRecord, options) == 16);
static_assert(offsetof(RoomRecord, name) == 20);
static_assert(offsetof(RoomRecord, advertBase) == 84);
static_assert(offsetof(RoomRecord, noticeBase) == 148);
static_assert(offsetof(RoomRecord, placeName) == 212);
static_assert(offsetof(RoomRecord, noticePeriod) == 280);
static_assert(offsetof(RoomRecord, options2) == 292);
static_assert(offsetof(RoomRecord, enterValue) == 304);
static_assert(offsetof(RoomRecord, field15) == 308);
static_assert(offsetof(RoomRecord, titleListFlag) == 320);
static_assert(sizeof(TableRecord) == TableRecord::kSize);
static_assert(offsetof(TableRecord, tableNo) == 0);
static_assert(offsetof(TableRecord, seatedCount) == 8);
static_assert(offsetof(TableRecord, othersCount) == 12);
static_assert(sizeof(PlayerRecord) == PlayerRecord::kSize);
static_assert(offsetof(PlayerRecord, userId) == 0);
static_assert(offsetof(PlayerRecord, flags) == 4);
static_assert(offsetof(PlayerRecord, carried8) == 8);
static_assert(offsetof(PlayerRecord, name) == 20);
static_assert(offsetof(PlayerRecord, nickname) == 52);
static_assert(offsetof(PlayerRecord, carried68) == 68);
static_assert(offsetof(PlayerRecord, portraitId) == 72);
static_assert(offsetof(PlayerRecord, carried76) == 76);
static_assert(offsetof(PlayerRecord, silver) == 80);
static_assert(offsetof(PlayerRecord, titleIndex) == 84);
static_assert(offsetof(PlayerRecord, titleText) == 88);
static_assert(offsetof(PlayerRecord, points) == 104);
static_assert(offsetof(PlayerRecord, minutesPlayed) == 108);
static_assert(offsetof(PlayerRecord, drops) == 112);
static_assert(offsetof(PlayerRecord, netSpeed) == 116);
static_assert(offsetof(PlayerRecord, won) == 120);
static_assert(offsetof(PlayerRecord, lost) == 124);
static_assert(offsetof(PlayerRecord, drawn) == 128);
static_assert(offsetof(PlayerRecord, carried132) == 132);
static_assert(offsetof(PlayerRecord, secondsPlayed) == 136);
static_assert(offsetof(PlayerRecord, tableNo) == 140);
static_assert(offsetof(PlayerRecord, chair) == 144);
static_assert(offsetof(PlayerRecord, lookOn) == 148);
static_assert(offsetof(PlayerRecord, isFriend) == 160);
static_assert(offsetof(PlayerRecord, isUnwelcome) == 164);
static_assert(offsetof(PlayerRecord, isKnown) == 168);
static_assert(offsetof(PlayerRecord, watching) == 192);
// The wire layout holds player fields in another order: tableNo is at 12 here but at 140 in
// PlayerRecord, so one cannot be copied over the other as a block.
static_assert(sizeof(PlayerWireRecord) == PlayerWireRecord::kSize);
static_assert(offsetof(PlayerWireRecord, userId) == 0);
static_assert(offsetof(PlayerWireRecord, flags) == 4);
static_assert(offsetof(PlayerWireRecord, carried8) == 8);
static_assert(offsetof(PlayerWireRecord, tableNo) == 12);
static_assert(offsetof(PlayerWireRecord, chair) == 16);
static_assert(offsetof(PlayerWireRecord, carried20) == 20);
static_assert(offsetof(PlayerWireRecord, portraitId) == 24);
static_assert(offsetof(PlayerWireRecord, netSpeed) == 28);
static_assert(offsetof(PlayerWireRecord, carried32) == 32);
static_assert(offsetof(PlayerWireRecord, name) == 36);
static_assert(offsetof(PlayerWireRecord, nickname) == 68);
static_assert(offsetof(PlayerWireRecord, silver) == 84);
static_assert(offsetof(PlayerWireRecord, titleIndex) == 88);
static_assert(offsetof(PlayerWireRecord, points) == 92);
static_assert(offsetof(PlayerWireRecord, drops) == 96);
static_assert(offsetof(PlayerWireRecord, won) == 100);
static_assert(offsetof(PlayerWireRecord, lost) == 104);
static_assert(offsetof(PlayerWireRecord, drawn) == 108);
static_assert(offsetof(PlayerWireRecord, carried112) == 112);
static_assert(offsetof(PlayerWireRecord, secondsPlayed) == 116);

namespace
{

// Read and Write walk the same field list, so the two cannot drift apart.
template <typename R, typename F> void Fields(R& r, F&& f)
{
    using T = std::remove_const_t<R>;
    // No offsets are passed, so each list must keep the order of the struct. The comma operator
    // runs the calls from left to right.
    if constexpr (std::is_same_v<T, RoomRecord>) {
        f(r.carried0), f(r.roomNumber), f(r.options), f(r.name), f(r.advertBase);
        f(r.noticeBase), f(r.placeName), f(r.noticePeriod), f(r.carried284), f(r.options2);
        f(r.carried296), f(r.enterValue), f(r.field15), f(r.carried312), f(r.titleListFlag);
        f(r.carried324);
    } else if constexpr (std::is_same_v<T, TableRecord>) {
        f(r.tableNo), f(r.carried4), f(r.seatedCount), f(r.othersCount), f(r.carried16);
    } else if constexpr (std::is_same_v<T, PlayerRecord>) {
        f(r.userId), f(r.flags), f(r.carried8), f(r.name), f(r.nickname), f(r.carried68);
        f(r.portraitId), f(r.carried76), f(r.silver), f(r.titleIndex), f(r.titleText);
        f(r.points), f(r.minutesPlayed), f(r.drops), f(r.netSpeed), f(r.won), f(r.lost);
        f(r.drawn), f(r.carried132), f(r.secondsPlayed), f(r.tableNo), f(r.chair);
        // The carried fields are walked like the others: leaving one out would shift every field
        // after it.
        f(r.lookOn), f(r.carried152), f(r.isFriend), f(r.isUnwelcome), f(r.isKnown);
        f(r.carried172), f(r.watching);
    } else {
        // A type without a list of its own fails to compile instead of being taken for a wire
        // record.
        static_assert(std::is_same_v<T, PlayerWireRecord>);
        f(r.userId), f(r.flags), f(r.carried8), f(r.tableNo), f(r.chair), f(r.carried20);
        f(r.portraitId), f(r.netSpeed), f(r.carried32), f(r.name), f(r.nickname);
        f(r.silver), f(r.titleIndex), f(r.points), f(r.drops), f(r.won), f(r.lost);
        f(r.drawn), f(r.carried112), f(r.secondsPlayed), f(r.unused);
    }
}

// The field's type picks the overload: one integer, an array of integers or a text. The reader is
// held by reference, so its position moves on from field to field.
struct FieldReader {
    plat::ByteReader& in;
    void operator()(std::int32_t& v) { in.ReadI32(v); }
    template <std::size_t N> void operator()(std::int32_t (&a)[N])
    {
        for (auto& v : a)
            in.ReadI32(v);
    }
    // The array is passed whole, so its length sets how many bytes the text field takes.
    template <std::size_t N> void operator()(char (&text)[N]) { in.ReadText(text); }
};

// The counterpart for writing takes const fields, because the Write methods are const.
struct FieldWriter {
    plat::ByteWriter& out;
    void operator()(const std::int32_t& v) { out.WriteI32(v); }
    template <std::size_t N> void operator()(const std::int32_t (&a)[N])
    {
        for (auto v : a)
            out.WriteI32(v);
    }
    template <std::size_t N> void operator()(const char (&text)[N]) { out.WriteText(text); }
};

template <typename R> bool ReadRecord(plat::ByteReader& in, R& out)
{
    // Tested before anything is read, so a record that is one byte short fails with the reader
    // still where it was. Extra bytes are fine and stay for the next read.
    if (in.Remaining() < R::kSize)
        return false;
    R r{};
    Fields(r, FieldReader{in});
    if (!in.Ok())
        return false;
    // Reached only after a complete read; on failure the caller's record keeps its old content.
    out = r;
    return true;
}

} // namespace

bool RoomRecord::Read(plat::ByteReader& in, RoomRecord& out)
{
    return ReadRecord(in, out);
}
void RoomRecord::Write(plat::ByteWriter& out) const
{
    // The record is const here, so Fields is called with a const type and strips that before it
    // picks the list.
    Fields(*this, FieldWriter{out});
}
bool TableRecord::Read(plat::ByteReader& in, TableRecord& out)
{
    return ReadRecord(in, out);
}
void TableRecord::Write(plat::ByteWriter& out) const
{
    Fields(*this, FieldWriter{out});
}
bool PlayerRecord::Read(plat::ByteReader& in, PlayerRecord& out)
{
    return ReadRecord(in, out);
}
void PlayerRecord::Write(plat::ByteWriter& out) const
{
    Fields(*this, FieldWriter{out});
}
bool PlayerWireRecord::Read(plat::ByteReader& in, PlayerWireRecord& out)
{
    // Reads the wire layout as it stands; CopyWireFields then moves the values into a
    // PlayerRecord.
    return ReadRecord(in, out);
}
void PlayerWireRecord::Write(plat::ByteWriter& out) const
{
    Fields(*this, FieldWriter{out});
}

namespace
{

// The wire fields and the record fields they fill, one list for both directions.
template <typename R, typename W, typename F> void WireFields(R& r, W& w, F&& f)
{
    // Record field first, wire field second. The number in a carried name is the field's offset in
    // its own struct, so carried68 pairs with carried20. Only the first element of the record's
    // carried8 has a wire counterpart.
    f(r.userId, w.userId), f(r.flags, w.flags), f(r.carried8[0], w.carried8);
    f(r.tableNo, w.tableNo), f(r.chair, w.chair), f(r.carried68, w.carried20);
    f(r.portraitId, w.portraitId), f(r.netSpeed, w.netSpeed), f(r.carried76, w.carried32);
    f(r.name, w.name), f(r.nickname, w.nickname), f(r.silver, w.silver);
    f(r.titleIndex, w.titleIndex), f(r.points, w.points), f(r.drops, w.drops), f(r.won, w.won);
    f(r.lost, w.lost), f(r.drawn, w.drawn), f(r.carried132, w.carried112);
    f(r.secondsPlayed, w.secondsPlayed);
}

template <typename To, typename From> void Assign(To& to, const From& from)
{
    // Arrays cannot be assigned, so they are copied as bytes. The sizes must match at compile
    // time: the name runs from 20 to 52 in the record and from 36 to 68 on the wire, 32 bytes in
    // both.
    if constexpr (std::is_array_v<To>) {
        static_assert(sizeof to == sizeof from);
        std::memcpy(to, from, sizeof to);
    } else {
        to = from;
    }
}

} // namespace

void PlayerRecordToWire(PlayerWireRecord& wire, const PlayerRecord& record)
{
    // Reset first, so that a wire field without a partner, such as unused, keeps nothing from
    // earlier use.
    wire = PlayerWireRecord{};
    WireFields(record, wire, [](const auto& r, auto& w) { Assign(w, r); });
}

void CopyWireFields(PlayerRecord& record, const PlayerWireRecord& wire)
{
    // The record is not reset: fields the wire lacks, such as titleText, minutesPlayed, lookOn and
    // isFriend, keep their values. A caller can thus refresh a known player without losing them.
    WireFields(record, wire, [](auto& r, const auto& w) { Assign(r, w); });
}

} // namespace fw
