/*
 * Passes each message to the base class and posts an error when delivery fails.
 */
#include "standins/server/KeyedSocket.h"

namespace srv
{

BOOL KeyedSocket::DeliverMessage(std::span<const std::uint8_t> joined)
{
    if (!COxtSocket::DeliverMessage(joined)) {
        PostError();
        return FALSE;
    }
    return TRUE;
}

} // namespace srv
