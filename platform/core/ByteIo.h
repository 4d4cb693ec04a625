#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

// Little-endian integers and fixed text fields, the only way records and wire structures are read
// and written. Every read checks the bytes that are there; after the first short read the reader
// stays failed, so a record reader may read all its fields and test Ok() once.
namespace plat
{

constexpr std::uint16_t GetU16LE(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

constexpr std::uint32_t GetU32LE(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

constexpr void PutU16LE(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

constexpr void PutU32LE(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

class ByteReader
{
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes)
        : m_bytes(bytes)
    {
    }

    bool ReadU8(std::uint8_t& v)
    {
        return Take(1, [&](const std::uint8_t* p) { v = p[0]; });
    }
    bool ReadU16(std::uint16_t& v)
    {
        return Take(2, [&](const std::uint8_t* p) { v = GetU16LE(p); });
    }
    bool ReadU32(std::uint32_t& v)
    {
        return Take(4, [&](const std::uint8_t* p) { v = GetU32LE(p); });
    }
    bool ReadI32(std::int32_t& v)
    {
        return Take(4, [&](const std::uint8_t* p) { v = static_cast<std::int32_t>(GetU32LE(p)); });
    }
    bool ReadBytes(std::span<std::uint8_t> out)
    {
        return Take(out.size(),
                    [&](const std::uint8_t* p) { std::memcpy(out.data(), p, out.size()); });
    }
    // A fixed text field of N bytes; the copy always ends in NUL, whatever the bytes held.
    template <std::size_t N> bool ReadText(char (&field)[N])
    {
        return Take(N, [&](const std::uint8_t* p) {
            std::memcpy(field, p, N);
            field[N - 1] = '\0';
        });
    }
    bool Skip(std::size_t n)
    {
        return Take(n, [](const std::uint8_t*) {});
    }

    bool Ok() const { return !m_failed; }
    std::size_t Offset() const { return m_offset; }
    std::size_t Remaining() const { return m_bytes.size() - m_offset; }
    std::span<const std::uint8_t> Rest() const { return m_bytes.subspan(m_offset); }

private:
    template <typename F> bool Take(std::size_t n, F&& use)
    {
        if (m_failed || n > Remaining()) {
            m_failed = true;
            return false;
        }
        use(m_bytes.data() + m_offset);
        m_offset += n;
        return true;
    }

    std::span<const std::uint8_t> m_bytes;
    std::size_t m_offset = 0;
    bool m_failed = false;
};

// Appends to a byte vector.
class ByteWriter
{
public:
    explicit ByteWriter(std::vector<std::uint8_t>& out)
        : m_out(out)
    {
    }

    void WriteU8(std::uint8_t v) { m_out.push_back(v); }
    void WriteU16(std::uint16_t v)
    {
        Put(2, [&](std::uint8_t* p) { PutU16LE(p, v); });
    }
    void WriteU32(std::uint32_t v)
    {
        Put(4, [&](std::uint8_t* p) { PutU32LE(p, v); });
    }
    void WriteI32(std::int32_t v) { WriteU32(static_cast<std::uint32_t>(v)); }
    void WriteBytes(std::span<const std::uint8_t> bytes)
    {
        m_out.insert(m_out.end(), bytes.begin(), bytes.end());
    }
    void WriteZeros(std::size_t n) { m_out.insert(m_out.end(), n, 0); }
    // A fixed text field of `size` bytes: the text cut to size - 1 bytes, then NUL padding. Callers
    // cut GBK text on a character boundary first where that matters.
    void WriteText(std::string_view text, std::size_t size)
    {
        if (size == 0)
            return;
        const std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
        m_out.insert(m_out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
        WriteZeros(size - n);
    }
    template <std::size_t N> void WriteText(const char (&field)[N])
    {
        WriteText(std::string_view(field, ::strnlen(field, N)), N);
    }

    std::size_t Size() const { return m_out.size(); }

private:
    template <typename F> void Put(std::size_t n, F&& fill)
    {
        const std::size_t at = m_out.size();
        m_out.resize(at + n);
        fill(m_out.data() + at);
    }

    std::vector<std::uint8_t>& m_out;
};

} // namespace plat
