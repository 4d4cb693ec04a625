#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "net/ByteBuffer.h"
#include "net/OxtWire.h"
#include "platform/core/Event.h"

// One remote end of a connection (a client connection has exactly one). Shared between the
// connection's map, the worker and a running request, so it is freed only when none of them can
// still reach it.
struct OxtPeer {
    OxtPeer() = default;
    OxtPeer(const OxtPeer&) = delete;
    OxtPeer& operator=(const OxtPeer&) = delete;

    // Above 0: sending and requests on this peer are refused (set by Close).
    std::atomic<int> disableCount{0};

    // Set when a complete reply has been stored while its request sleeps; a request that finds
    // its reply before it sleeps leaves the event alone, which saves both system calls.
    plat::Event replyEvent{plat::EventReset::Manual};
    std::mutex replyLock; // guards reply, replyId (written), waiterAsleep and eventSet
    OxtMessage reply;
    // Message id of the stored reply, 0 = none; read without the lock by a request that spins.
    std::atomic<std::int32_t> replyId{0};
    bool waiterAsleep = false; // a request waits on replyEvent
    bool eventSet = false;     // replyEvent may be signalled

    // Worker only: raw bytes not yet cut into frames, and the type-1 message being joined.
    CByteBuffer receive;
    CByteBuffer message;
    std::int32_t currentMessageId = 0;
    std::int32_t lastMessagePart = 0;

    // Guards the reply being joined and the expectation; a reply part is checked and appended
    // under it in one step, so a new request cannot slip in between.
    std::mutex expectationLock;
    CByteBuffer replyBuffer;
    std::int32_t expectedReplyId = 0; // 0 = no request waits
    std::int32_t lastReplyPart = 0;

    std::atomic<std::int32_t> messageIdCounter{0};
    std::atomic<std::uint32_t> frameSerialCounter{0};
};
