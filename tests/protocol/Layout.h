#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Text.h"

// Bodies as the protocol's tables lay them out: a size, ints and texts at their offsets, and
// ranges whose values an event decides (cards of a deal). Nothing here knows our records: a
// fixture is built from these entries alone, and a body another side made is held against them
// field by field, every byte outside the listed fields being 0.
namespace proto
{

struct Int {
    std::size_t at;
    std::int32_t value;
};
// UTF-8 in the test; GBK on the wire, NUL-terminated inside `width` bytes.
struct Text {
    std::size_t at;
    std::size_t width;
    std::string utf8;
};
// Bytes the event fills; only their place is checked.
struct Free {
    std::size_t at;
    std::size_t width;
};

struct Fixture {
    explicit Fixture(std::size_t n = 0)
        : size(n)
    {
    }
    std::size_t size = 0;
    std::vector<Int> ints;
    std::vector<Text> texts;
    std::vector<Free> free;

    // A later value at the same offset replaces the earlier one (padding, then the cards).
    Fixture& I(std::size_t at, std::int32_t value)
    {
        std::erase_if(ints, [at](const Int& i) { return i.at == at; });
        ints.push_back({at, value});
        return *this;
    }
    // `values` at at, at + 4, ...
    Fixture& Is(std::size_t at, std::initializer_list<std::int32_t> values)
    {
        for (const std::int32_t v : values) {
            I(at, v);
            at += 4;
        }
        return *this;
    }
    // `n` ints of one value.
    Fixture& Rep(std::size_t at, int n, std::int32_t value)
    {
        for (int i = 0; i < n; ++i)
            I(at + 4 * static_cast<std::size_t>(i), value);
        return *this;
    }
    Fixture& T(std::size_t at, std::size_t width, std::string utf8)
    {
        texts.push_back({at, width, std::move(utf8)});
        return *this;
    }
    Fixture& F(std::size_t at, std::size_t width)
    {
        free.push_back({at, width});
        return *this;
    }

    // Another fixture's fields, moved to `at` (a record inside this body).
    Fixture& At(std::size_t at, const Fixture& part)
    {
        for (const Int& i : part.ints)
            I(i.at + at, i.value);
        for (Text t : part.texts)
            texts.push_back({t.at + at, t.width, t.utf8});
        for (Free r : part.free)
            free.push_back({r.at + at, r.width});
        return *this;
    }

    std::vector<std::uint8_t> Bytes() const
    {
        std::vector<std::uint8_t> b(size, 0);
        for (const Int& i : ints)
            for (int k = 0; k < 4; ++k)
                b.at(i.at + k) =
                    static_cast<std::uint8_t>(static_cast<std::uint32_t>(i.value) >> (8 * k));
        for (const Text& t : texts) {
            const std::string gbk = plat::Utf8ToGbk(t.utf8);
            for (std::size_t k = 0; k < gbk.size() && k + 1 < t.width; ++k)
                b.at(t.at + k) = static_cast<std::uint8_t>(gbk[k]);
        }
        return b;
    }
};

inline std::int32_t IntIn(std::span<const std::uint8_t> b, std::size_t at)
{
    if (at + 4 > b.size())
        return -999999;
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k)
        v = (v << 8) | b[at + k];
    return static_cast<std::int32_t>(v);
}

// The NUL-terminated text of a field, as UTF-8.
inline std::string TextIn(std::span<const std::uint8_t> b, std::size_t at, std::size_t width)
{
    std::string gbk;
    for (std::size_t k = at; k < at + width && k < b.size() && b[k] != 0; ++k)
        gbk.push_back(static_cast<char>(b[k]));
    return plat::GbkToUtf8(gbk);
}

// Holds a body made elsewhere against the fixture: its size, every int and text, and zero in
// every byte no entry names. A layout that fixes no size (`atLeast`) may run longer, in zeros.
inline void ExpectLayout(std::span<const std::uint8_t> body, const Fixture& f, bool atLeast = false)
{
    if (atLeast) {
        ASSERT_GE(body.size(), f.size);
        for (std::size_t k = f.size; k < body.size(); ++k)
            if (body[k] != 0) {
                ADD_FAILURE() << "byte +" << k << " is " << int(body[k]) << ", past the layout";
                return;
            }
        body = body.first(f.size);
    }
    ASSERT_EQ(body.size(), f.size);
    std::vector<bool> named(f.size, false);
    for (const Int& i : f.ints) {
        EXPECT_EQ(IntIn(body, i.at), i.value) << "int at +" << i.at;
        for (std::size_t k = 0; k < 4; ++k)
            named[i.at + k] = true;
    }
    for (const Text& t : f.texts) {
        EXPECT_EQ(TextIn(body, t.at, t.width), t.utf8) << "text at +" << t.at;
        for (std::size_t k = 0; k < t.width; ++k)
            named[t.at + k] = true;
    }
    for (const Free& r : f.free)
        for (std::size_t k = 0; k < r.width; ++k)
            named[r.at + k] = true;
    for (std::size_t k = 0; k < f.size; ++k)
        if (!named[k] && body[k] != 0) {
            ADD_FAILURE() << "byte +" << k << " is " << int(body[k]) << ", no field of the layout";
            return;
        }
}

// An exact-size heap copy, so that a read past the end trips the address sanitizer.
struct HeapBody {
    explicit HeapBody(const std::vector<std::uint8_t>& b)
        : bytes(new std::uint8_t[b.size()])
        , size(b.size())
    {
        std::copy(b.begin(), b.end(), bytes.get());
    }
    const std::uint8_t* data() const { return size ? bytes.get() : nullptr; }
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size;
};

} // namespace proto
