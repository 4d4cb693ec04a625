/*
 * Keeps a run of bytes inside a larger block, so that data can be added at both ends and taken
 * cheaply from the front. Whatever adds bytes gets its room from Reserve, unless Prepend finds a
 * large enough gap in front. Reading and discarding share Take, which only advances the start.
 * Pointers and spans into the buffer hold only until the next call that may move the bytes or
 * replace the block.
 */
#include "net/ByteBuffer.h"

#include <cstring>
#include <utility>
#include <vector>

// The source's offsets are zeroed along with its storage, which leaves it an empty buffer that can
// be filled again.
CByteBuffer::CByteBuffer(CByteBuffer&& other) noexcept
    : m_data(std::move(other.m_data))
    , m_begin(std::exchange(other.m_begin, 0))
    , m_size(std::exchange(other.m_size, 0))
    , m_capacity(std::exchange(other.m_capacity, 0))
{
}

CByteBuffer& CByteBuffer::operator=(CByteBuffer&& other) noexcept
{
    m_data = std::move(other.m_data);
    m_begin = std::exchange(other.m_begin, 0);
    m_size = std::exchange(other.m_size, 0);
    m_capacity = std::exchange(other.m_capacity, 0);
    return *this;
}

// True for a partial overlap as well.
bool CByteBuffer::Holds(std::span<const std::uint8_t> bytes) const
{
    const std::uint8_t* storage = m_data.get();
    return storage && !bytes.empty() && bytes.data() < storage + m_capacity &&
           bytes.data() + bytes.size() > storage;
}

void CByteBuffer::Reserve(std::size_t n)
{
    if (n > m_capacity) {
        const std::size_t capacity = (n + kStep - 1) / kStep * kStep;
        auto storage = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
        if (m_size > 0)
            std::memcpy(storage.get(), GetData(), m_size);
        m_data = std::move(storage);
        m_capacity = capacity;
        m_begin = 0;
    } else if (m_begin + n > m_capacity) {
        // The block is large enough, but the gap in front takes up the room: with capacity 1024,
        // begin 600 and size 100, n = 500 would end at 1100.
        std::memmove(m_data.get(), GetData(), m_size);
        m_begin = 0;
    }
}

void CByteBuffer::Reset()
{
    m_size = 0;
    m_begin = 0;
    Reserve(kStep);
}

std::size_t CByteBuffer::Append(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        return 0;
    // Room is made by moving or replacing the storage, so a source inside it is copied out first.
    std::vector<std::uint8_t> own;
    if (Holds(bytes)) {
        own.assign(bytes.begin(), bytes.end());
        bytes = own;
    }
    Reserve(m_size + bytes.size());
    std::memcpy(GetData(m_size), bytes.data(), bytes.size());
    m_size += bytes.size();
    return bytes.size();
}

std::size_t CByteBuffer::Prepend(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        return 0;
    std::vector<std::uint8_t> own;
    if (Holds(bytes)) {
        own.assign(bytes.begin(), bytes.end());
        bytes = own;
    }
    // Bytes taken earlier left a gap, which is filled without moving the held bytes.
    if (m_begin >= bytes.size()) {
        m_begin -= bytes.size();
    } else {
        Reserve(m_size + bytes.size());
        if (m_size > 0)
            std::memmove(GetData(bytes.size()), GetData(), m_size);
    }
    std::memcpy(GetData(), bytes.data(), bytes.size());
    m_size += bytes.size();
    return bytes.size();
}

std::span<std::uint8_t> CByteBuffer::Extend(std::size_t n)
{
    Reserve(m_size + n);
    m_size += n;
    return {GetData(m_size - n), n};
}

std::size_t CByteBuffer::Take(std::size_t n, std::uint8_t* out)
{
    // Asking for more than the capacity fails as a whole, while less is cut to the size: with 10
    // bytes held and capacity 1024, asking for 500 gives 10 and asking for 2000 gives 0.
    if (n > m_capacity)
        return 0;
    if (n > m_size)
        n = m_size;
    if (n == 0)
        return 0;
    if (out)
        std::memcpy(out, GetData(), n);
    m_size -= n;
    // An emptied buffer starts at 0 again, so the next Append has the whole block.
    m_begin = m_size == 0 ? 0 : m_begin + n;
    return n;
}

std::size_t CByteBuffer::Read(std::span<std::uint8_t> out)
{
    return Take(out.size(), out.data());
}

std::size_t CByteBuffer::Discard(std::size_t n)
{
    return Take(n, nullptr);
}

void CByteBuffer::Truncate(std::size_t n)
{
    if (n < m_size)
        m_size = n;
    if (m_size == 0)
        m_begin = 0;
}
