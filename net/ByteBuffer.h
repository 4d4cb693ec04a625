#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

// The growable buffer every frame, chunk sequence and codec layer passes through. Capacity is 0 or
// a multiple of 1024 and never shrinks, so a connection's buffers settle at the size of its
// largest message instead of being reallocated per frame. Bytes taken from the front only move
// the start of the held bytes; they are moved down when the end needs the room.
class CByteBuffer
{
public:
    static constexpr std::size_t kStep = 1024;

    CByteBuffer() = default;
    virtual ~CByteBuffer() = default;
    CByteBuffer(const CByteBuffer&) = delete;
    CByteBuffer& operator=(const CByteBuffer&) = delete;
    CByteBuffer(CByteBuffer&& other) noexcept;
    CByteBuffer& operator=(CByteBuffer&& other) noexcept;

    std::size_t GetSize() const { return m_size; }
    std::size_t GetCapacity() const { return m_capacity; }
    // Data begin + offset; null without storage.
    std::uint8_t* GetData(std::size_t offset = 0)
    {
        return m_data ? m_data.get() + m_begin + offset : nullptr;
    }
    const std::uint8_t* GetData(std::size_t offset = 0) const
    {
        return m_data ? m_data.get() + m_begin + offset : nullptr;
    }
    std::span<const std::uint8_t> Bytes() const { return {GetData(), m_size}; }

    // Grows the storage to ceil(n / 1024) * 1024 bytes when n exceeds the capacity; afterwards n
    // bytes fit from the start of the held bytes on.
    void Reserve(std::size_t n);
    // Holds nothing afterwards, with at least 1024 bytes of storage.
    void Reset();
    std::size_t Append(std::span<const std::uint8_t> bytes);
    std::size_t Prepend(std::span<const std::uint8_t> bytes);
    // Adds n bytes at the end, left as they were, for the caller to fill.
    std::span<std::uint8_t> Extend(std::size_t n);
    // Copies and removes up to out.size() bytes from the front; 0 and nothing removed when more
    // than the capacity is asked for.
    std::size_t Read(std::span<std::uint8_t> out);
    // As Read, without the copy.
    std::size_t Discard(std::size_t n);
    // Keeps the first n bytes (all of them when n is not below the size).
    void Truncate(std::size_t n);

private:
    bool Holds(std::span<const std::uint8_t> bytes) const;
    std::size_t Take(std::size_t n, std::uint8_t* out);

    std::unique_ptr<std::uint8_t[]> m_data;
    std::size_t m_begin = 0; // offset of the first held byte in the storage
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};
