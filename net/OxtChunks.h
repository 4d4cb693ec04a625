#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

class CByteBuffer;

// A sequence of chunks is kept as [u32 n][n bytes] records back to back; each frame carries one.

// Cuts `in` into chunks of exactly maxPart bytes, the last taking the rest (never empty); an
// input of 0 bytes gives none. Returns the chunk count; 0 as well for maxPart 0 or above 4000.
int OxtSplitChunks(std::span<const std::uint8_t> in, CByteBuffer& out, std::size_t maxPart);
// Joins the chunks of `in` into `out` and returns their count; 0, with `out` empty, when a chunk
// claims more than maxPart bytes or more than follow (both logged) or when there is none.
int OxtJoinChunks(std::span<const std::uint8_t> in, CByteBuffer& out, std::size_t maxPart);
