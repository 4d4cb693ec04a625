#pragma once

#include <cstddef>
#include <cstdint>

// Bytes of delivered notifications whose receivers have not freed them yet, counted per
// connection id. The count lives apart from the connection because a receiver may free a message
// after its connection is gone; a count that reaches 0 takes no room.
namespace net
{

// Adds bytes to the connection's count; false, with nothing added, when the count would pass cap.
bool ChargeHeldBytes(std::uint32_t connectionId, std::size_t bytes, std::size_t cap);
void ReleaseHeldBytes(std::uint32_t connectionId, std::size_t bytes);
std::size_t HeldBytes(std::uint32_t connectionId);

} // namespace net
