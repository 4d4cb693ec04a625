#pragma once

#include <cstdint>
#include <span>

#include "net/OxtSocket.h"

namespace srv
{

// The server's side of one client connection. The cipher layer is what admits a peer: after the
// greeting every message must come enciphered under the connection key (the transport drops one
// with the layer off), and a message that is dropped ends the connection with an error report.
class KeyedSocket : public COxtSocket
{
public:
    using COxtSocket::COxtSocket;

protected:
    BOOL DeliverMessage(std::span<const std::uint8_t> joined) override;
};

} // namespace srv
