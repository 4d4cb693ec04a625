#include "net/ByteBuffer.h"

#include <cstring>
#include <utility>
#include <vector>

CByteBuffer::CByteBuffer(CByteBuffer&& other) noexcept
    : m_data(std::move(other.m_data))
    , m_size(std::exchange(other.m_size, 0))
    , m_capacity(std::exchange(other.m_capacity, 0))
{
}

CByteBuffer& CByteBuffer::operator=(CByteBuffer&& other) noexcept
{
    m_data = std::move(other.m_data);
    m_size = std::exchange(other.m_size, 0);
    m_capacity = std::exchange(other.m_capacity, 0);
    return *this;
}

std::unique_ptr<std::uint8_t[]> CByteBuffer::Grow(std::size_t n)
{
    if (n <= m_capacity)
        return nullptr;
    const std::size_t capacity = (n + kStep - 1) / kStep * kStep;
    auto storage = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
    if (m_size > 0)
        std::memcpy(storage.get(), m_data.get(), m_size);
    m_capacity = capacity;
    return std::exchange(m_data, std::move(storage));
}

void CByteBuffer::Reserve(std::size_t n)
{
    Grow(n);
}

void CByteBuffer::Reset()
{
    m_size = 0;
    Grow(kStep);
}

std::size_t CByteBuffer::Append(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        return 0;
    const auto old = Grow(m_size + bytes.size());
    std::memcpy(m_data.get() + m_size, bytes.data(), bytes.size());
    m_size += bytes.size();
    return bytes.size();
}

std::size_t CByteBuffer::Prepend(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        return 0;
    // The held bytes move up before the copy, so a source among them is taken apart first.
    std::vector<std::uint8_t> own;
    const std::uint8_t* begin = m_data.get();
    if (begin && bytes.data() < begin + m_capacity && bytes.data() + bytes.size() > begin) {
        own.assign(bytes.begin(), bytes.end());
        bytes = own;
    }
    Grow(m_size + bytes.size());
    if (m_size > 0)
        std::memmove(m_data.get() + bytes.size(), m_data.get(), m_size);
    std::memcpy(m_data.get(), bytes.data(), bytes.size());
    m_size += bytes.size();
    return bytes.size();
}

std::size_t CByteBuffer::Take(std::size_t n, std::uint8_t* out)
{
    if (n > m_capacity)
        return 0;
    if (n > m_size)
        n = m_size;
    if (n == 0)
        return 0;
    if (out)
        std::memcpy(out, m_data.get(), n);
    m_size -= n;
    std::memmove(m_data.get(), m_data.get() + n, m_size);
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
}
