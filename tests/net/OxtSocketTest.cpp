#include "net/OxtSocket.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "net/ByteBuffer.h"
#include "net/OxtChunks.h"
#include "net/OxtCodec.h"
#include "net/OxtHeldBytes.h"
#include "net/OxtPeer.h"
#include "platform/core/Hold.h"
#include "tests/net/OxtTestPeer.h"

using oxttest::BodyOf;
using oxttest::kKey;
using oxttest::MakeMessage;
using oxttest::NextNotify;

namespace
{

// The receive path fed by hand: frames are built here, byte for byte, and handed over in any split.
class FeedSocket : public COxtSocket
{
public:
    explicit FeedSocket(std::uint32_t encryptFlags = OXT_FLAG_AES)
        : COxtSocket(kKey, 128, encryptFlags, 0, true, 4000)
    {
        plat::EnsureMessageQueue();
        OpenForFeed(0, GetCurrentThreadId());
    }
    void Expect(std::int32_t id) { SetExpectedReply(id, *GetFirstPeer()); }
    std::int32_t Expected()
    {
        std::int32_t id = 0, part = 0;
        GetExpectedReply(id, part, *GetFirstPeer());
        return id;
    }
    std::size_t Buffered() { return GetFirstPeer()->receive.GetSize(); }
    bool HasReply(std::int32_t id, std::vector<std::uint8_t>* body = nullptr)
    {
        const PeerPtr peer = GetFirstPeer();
        std::lock_guard lock(peer->replyLock);
        if (body)
            *body = BodyOf(peer->reply);
        return peer->replyId == id;
    }
};

// The frames of an encoded message, cut at 4000 bytes.
std::vector<std::vector<std::uint8_t>> FramesOf(std::uint32_t type, std::int32_t id,
                                                const CByteBuffer& encoded)
{
    CByteBuffer chunks;
    const int count = OxtSplitChunks(encoded.Bytes(), chunks, 4000);
    std::vector<std::vector<std::uint8_t>> frames;
    const auto all = chunks.Bytes();
    std::size_t at = 0;
    for (int part = 1; part <= count; ++part) {
        const std::uint32_t n = plat::GetU32LE(all.data() + at);
        OxtFrameHeader h;
        h.type = type;
        h.messageId = id;
        h.partNo = part;
        h.lastPart = part == count;
        frames.emplace_back();
        EXPECT_TRUE(net::BuildFrame(h, all.subspan(at + 4, n), true, frames.back()));
        at += 4 + n;
    }
    return frames;
}

// The frames of one message as the sending side makes them.
std::vector<std::vector<std::uint8_t>> Frames(std::uint32_t type, std::int32_t id,
                                              std::uint32_t number,
                                              const std::vector<std::uint8_t>& body)
{
    OxtMessageHead head;
    head.SetNumber(number);
    CByteBuffer encoded;
    net::WritePlainMessage(head, body, encoded);
    COxtCodec codec(kKey, 128, OXT_FLAG_AES, 0);
    EXPECT_TRUE(codec.Process(encoded, OXT_ENCODE));
    return FramesOf(type, id, encoded);
}

// A message with both layers off, laid out by hand: cipher header {0, 48 + b, 0, 0} and its
// length word, compression header {0, 28 + b, 0, 0} and its length word, the 24-byte head with
// the number in word 1, the body length and the body.
std::vector<std::vector<std::uint8_t>> UnencipheredFrames(std::uint32_t type, std::int32_t id,
                                                          std::uint32_t number,
                                                          const std::vector<std::uint8_t>& body)
{
    const auto b = static_cast<std::uint32_t>(body.size());
    const std::uint32_t words[] = {0,      48 + b, 0,      0, 48 + b, 0, 28 + b, 0, 0,
                                   28 + b, 0,      number, 0, 0,      0, 0,      b};
    CByteBuffer encoded;
    for (const std::uint32_t w : words) {
        std::uint8_t le[4];
        plat::PutU32LE(le, w);
        encoded.Append(le);
    }
    encoded.Append(body);
    return FramesOf(type, id, encoded);
}

std::vector<std::uint8_t> Join(const std::vector<std::vector<std::uint8_t>>& frames)
{
    std::vector<std::uint8_t> out;
    for (const auto& f : frames)
        out.insert(out.end(), f.begin(), f.end());
    return out;
}

// Returns a view, so the vector has to outlive its use. A count past the end is cut to what is
// left, but from must not lie beyond the size.
std::span<const std::uint8_t> Bytes(const std::vector<std::uint8_t>& v, std::size_t from = 0,
                                    std::size_t n = std::string::npos)
{
    return std::span<const std::uint8_t>(v).subspan(from, std::min(n, v.size() - from));
}

// 9000 bytes grow to 9048 with the heads, 9056 with padding and 9076 with the cipher layer's
// front, which splits into 4000, 4000 and 1076.
const std::vector<std::uint8_t> kBig(9000, 0x5A); // three frames at 4000 bytes a part

} // namespace

TEST(COxtSocketFeed, FrameSplitAcrossReadsWaitsForTheRest)
{
    FeedSocket socket;
    const auto frame = Frames(OXT_TYPE_MESSAGE, 1, 211040, {1, 2, 3})[0];
    EXPECT_TRUE(socket.Feed(Bytes(frame, 0, 4))); // the length word alone is not examined
    // Now 14 bytes have come in, enough to read the length word but not the frame it announces.
    EXPECT_TRUE(socket.Feed(Bytes(frame, 4, 10)));
    EXPECT_FALSE(NextNotify(0));
    EXPECT_TRUE(socket.Feed(Bytes(frame, 14)));
    const auto n = NextNotify();
    ASSERT_TRUE(n);
    EXPECT_EQ(n->message.head.Number(), 211040u);
    EXPECT_EQ(BodyOf(n->message), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(n->info.messageId, 1u);
    EXPECT_EQ(n->info.connectionId, socket.GetConnectionId());
}

// One read may hold several frames, so the receive path has to go on until the buffer has no whole
// frame left. Here it holds four: one for the empty message and three for the big one.
TEST(COxtSocketFeed, TwoMessagesInOneReadArriveInOrderAndAnEmptyBodyIsNull)
{
    FeedSocket socket;
    auto bytes = Join(Frames(OXT_TYPE_MESSAGE, 1, 100, {}));
    const auto second = Join(Frames(OXT_TYPE_MESSAGE, 2, 200, kBig));
    bytes.insert(bytes.end(), second.begin(), second.end());
    EXPECT_TRUE(socket.Feed(bytes));
    const auto a = NextNotify();
    const auto b = NextNotify();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->message.head.Number(), 100u);
    EXPECT_EQ(a->message.bodyLength, 0);
    EXPECT_EQ(a->message.body, nullptr);
    EXPECT_EQ(b->message.head.Number(), 200u);
    EXPECT_EQ(BodyOf(b->message), kBig);
}

TEST(COxtSocketFeed, MessageWithAMissingPartIsLostWithoutAReport)
{
    FeedSocket socket;
    const auto parts = Frames(OXT_TYPE_MESSAGE, 1, 100, kBig);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_TRUE(socket.Feed(parts[0]));
    // Part 3 straight after part 1 is not a stream error: the feed still succeeds, and the joining
    // of message 1 is dropped silently.
    EXPECT_TRUE(socket.Feed(parts[2]));
    EXPECT_TRUE(socket.Feed(Join(Frames(OXT_TYPE_MESSAGE, 2, 300, {9}))));
    const auto n = NextNotify();
    ASSERT_TRUE(n);
    EXPECT_EQ(n->message.head.Number(), 300u);
    EXPECT_FALSE(NextNotify(0));
}

TEST(COxtSocketFeed, BrokenStreamsAreReported)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    auto crcBroken = Frames(OXT_TYPE_MESSAGE, 1, 100, {1})[0];
    crcBroken.back() ^= 1;
    auto chunkLength = Frames(OXT_TYPE_MESSAGE, 1, 100, {1})[0];
    // The chunk here is 84 bytes: a 29-byte message and 20 in front, padded to 64, plus 20 more.
    // Flipping the lowest bit makes the frame claim 85.
    chunkLength[56] ^= 1; // n no longer equals L - 56
    auto badType = Frames(OXT_TYPE_MESSAGE, 1, 100, {1})[0];
    // The type follows the four-byte length word, so this changes its low byte to a value that is
    // neither message nor reply.
    badType[4] = 3;
    // The two hand-written cases carry a fifth byte because four bytes alone are not examined. The
    // last case is a well-formed frame; it breaks the stream because no request is waiting.
    const std::vector<Case> cases = {
        {"length word 0", {0, 0, 0, 0, 0}},
        // Refused from the length word alone, without waiting for a gigabyte.
        {"impossible length", {0x00, 0x00, 0x00, 0x40, 0}},
        {"CRC", crcBroken},
        {"chunk length", chunkLength},
        {"type", badType},
        {"reply nobody waits for", Frames(OXT_TYPE_REPLY, 1, 10, {1})[0]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own socket, since a broken stream goes on refusing whatever follows.
        FeedSocket socket;
        EXPECT_FALSE(socket.Feed(c.bytes));
        EXPECT_FALSE(NextNotify(0));
    }
}

TEST(COxtSocketFeed, ABrokenStreamKeepsOnlyItsLengthWord)
{
    FeedSocket socket;
    std::vector<std::uint8_t> bytes(4000, 0x33);
    plat::PutU32LE(bytes.data(), 0x40000000);
    EXPECT_FALSE(socket.Feed(bytes));
    // Later reads are refused without being stored, so a peer that keeps sending cannot make the
    // buffer grow.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(socket.Feed(std::vector<std::uint8_t>(4000, 0x44))); // reported every time
        EXPECT_EQ(socket.Buffered(), 4u);
    }
}

// Parts that are never the last one, of either type, may not join past the largest message.
TEST(COxtSocketFeed, AMessageMayNotGrowPastTheLargestSize)
{
    const std::vector<std::uint8_t> chunk(4000, 0x77);
    for (const std::uint32_t type : {OXT_TYPE_MESSAGE, OXT_TYPE_REPLY}) {
        SCOPED_TRACE(type);
        FeedSocket socket;
        // Replies are refused at once unless one is awaited, so the expectation lets the parts of
        // type reply reach the size limit.
        socket.Expect(1);
        OxtFrameHeader h;
        h.type = type;
        h.messageId = 1;
        std::size_t joined = 0;
        BOOL fed = TRUE;
        // An accepted part adds 4004 bytes to the count. The margin of 4096 is larger, so at least
        // one more frame is tried after the total has passed the limit, and the loop still ends if
        // nothing is refused.
        while (fed && joined <= kOxtMaxMessageSize + 4096) {
            std::vector<std::uint8_t> frame;
            h.partNo += 1;
            ASSERT_TRUE(net::BuildFrame(h, chunk, true, frame));
            fed = socket.Feed(frame);
            joined += fed ? 4 + chunk.size() : 0;
        }
        EXPECT_FALSE(fed);
        // The limit must not strike early: the parts accepted so far have to exceed it before one
        // is refused.
        EXPECT_GT(joined, kOxtMaxMessageSize);
        // The joining was given up: a whole message afterwards arrives as it should.
        EXPECT_TRUE(socket.Feed(Join(Frames(OXT_TYPE_MESSAGE, 9, 300, {9}))));
        const auto n = NextNotify();
        ASSERT_TRUE(n);
        EXPECT_EQ(n->message.head.Number(), 300u);
    }
}

// A receiver that is held frees nothing: the bytes it holds stop at the cap, later notifications
// are dropped while replies still reach the waiting request, and what it frees lets others in,
// even once the connection is gone.
TEST(COxtSocketFeed, NotificationsAReceiverHoldsStopAtTheByteCap)
{
    const std::vector<std::uint8_t> body(kOxtMaxMessageSize / 2, 0x3C);
    const std::size_t each = sizeof(OxtDeliveryInfo) + sizeof(OxtMessage) + body.size();
    const std::size_t fit = kOxtMaxHeldNotifyBytes / each;
    auto socket = std::make_unique<FeedSocket>();
    const std::uint32_t connection = socket->GetConnectionId();
    std::vector<MSG> held;
    std::int32_t nextId = 1;
    // Feeds `count` notifications and takes what arrived off the queue without freeing it.
    const auto feedAndHold = [&](std::size_t count) {
        for (std::size_t i = 0; i < count; ++i, ++nextId)
            ASSERT_TRUE(socket->Feed(Join(Frames(OXT_TYPE_MESSAGE, nextId, 300, body))));
        MSG msg;
        while (PeekMessage(&msg, 0, WM_OXT_NOTIFY, WM_OXT_NOTIFY, PM_REMOVE))
            held.push_back(msg);
    };
    const auto heldId = [&](std::size_t i) {
        return plat::FromParam<OxtDeliveryInfo>(held[i].wParam)->messageId;
    };

    feedAndHold(fit + 3);
    ASSERT_EQ(held.size(), fit);
    EXPECT_EQ(heldId(fit - 1), fit);
    EXPECT_EQ(net::HeldBytes(connection), fit * each);
    EXPECT_LE(net::HeldBytes(connection), kOxtMaxHeldNotifyBytes);

    socket->Expect(70);
    EXPECT_TRUE(socket->Feed(Join(Frames(OXT_TYPE_REPLY, 70, 10, body))));
    EXPECT_TRUE(socket->HasReply(70));

    for (int i = 0; i < 2; ++i) {
        OxtFreeNotify(held.front().wParam, held.front().lParam);
        held.erase(held.begin());
    }
    feedAndHold(3);
    ASSERT_EQ(held.size(), fit);
    EXPECT_EQ(heldId(fit - 1), fit + 5); // the first two after the freeing, not the third
    EXPECT_EQ(net::HeldBytes(connection), fit * each);

    socket.reset();
    for (const MSG& msg : held)
        OxtFreeNotify(msg.wParam, msg.lParam);
    EXPECT_EQ(net::HeldBytes(connection), 0u);
}

TEST(COxtSocketFeed, BodyLengthBeyondTheDataDropsTheMessage)
{
    // A plain message whose body length claims 100 bytes where 2 follow.
    std::vector<std::uint8_t> plain(24, 0);
    plat::PutU32LE(plain.data() + 4, 100);
    // Completes the 28-byte head with the body length, 100 in little-endian order, and adds just
    // two body bytes.
    plain.insert(plain.end(), {100, 0, 0, 0, 7, 7});
    CByteBuffer encoded;
    encoded.Append(plain);
    // The codec's compression layer wraps it unchanged, the cipher layer enciphers it.
    COxtCodec codec(kKey, 128, OXT_FLAG_AES, 0);
    ASSERT_TRUE(codec.Process(encoded, OXT_ENCODE));
    OxtFrameHeader h;
    h.type = OXT_TYPE_MESSAGE;
    h.messageId = 1;
    h.partNo = 1;
    // Marked as the last part, so this single frame completes the message and its body length gets
    // examined.
    h.lastPart = 1;
    std::vector<std::uint8_t> frame;
    ASSERT_TRUE(net::BuildFrame(h, encoded.Bytes(), true, frame));

    FeedSocket socket;
    EXPECT_TRUE(socket.Feed(frame)); // the frame was fine; the message is dropped
    EXPECT_FALSE(NextNotify(0));
}

// Walks one awaited reply through its states. Older ids and repeated parts are accepted and
// ignored, the reply appears once its third part is in, and the expectation then returns to 0.
TEST(COxtSocketFeed, RepliesFollowTheExpectation)
{
    FeedSocket socket;
    socket.Expect(5);
    const auto parts = Frames(OXT_TYPE_REPLY, 5, 10, kBig);
    EXPECT_TRUE(socket.Feed(Frames(OXT_TYPE_REPLY, 4, 10, {1})[0])); // an older reply: ignored
    EXPECT_TRUE(socket.Feed(parts[0]));
    EXPECT_TRUE(socket.Feed(parts[0])); // a repeated part: ignored
    EXPECT_TRUE(socket.Feed(parts[1]));
    EXPECT_FALSE(socket.HasReply(5));
    EXPECT_TRUE(socket.Feed(parts[2]));
    std::vector<std::uint8_t> body;
    EXPECT_TRUE(socket.HasReply(5, &body));
    EXPECT_EQ(body, kBig);
    EXPECT_EQ(socket.Expected(), 0);

    // A newer id than the one awaited breaks the stream and ends the expectation.
    socket.Expect(7);
    EXPECT_FALSE(socket.Feed(Frames(OXT_TYPE_REPLY, 8, 10, {1})[0]));
    EXPECT_EQ(socket.Expected(), 0);
}

TEST(COxtSocketFeed, AnEncipheringConnectionTakesNothingWithTheCipherLayerOff)
{
    const std::vector<std::uint8_t> body = {1, 2, 3};
    FeedSocket socket;
    EXPECT_TRUE(socket.Feed(Join(UnencipheredFrames(OXT_TYPE_MESSAGE, 1, 300, body))));
    EXPECT_TRUE(socket.Feed(Join(Frames(OXT_TYPE_MESSAGE, 2, 301, body))));
    const auto n = NextNotify();
    ASSERT_TRUE(n);
    EXPECT_EQ(n->message.head.Number(), 301u) << "the unenciphered message was dropped";

    // Nor is such a reply taken: the request keeps waiting for the real one.
    socket.Expect(3);
    EXPECT_TRUE(socket.Feed(Join(UnencipheredFrames(OXT_TYPE_REPLY, 3, 10, body))));
    EXPECT_FALSE(socket.HasReply(3));
    EXPECT_EQ(socket.Expected(), 3);

    // A connection that does not encipher takes the same bytes.
    FeedSocket plain(0);
    EXPECT_TRUE(plain.Feed(Join(UnencipheredFrames(OXT_TYPE_MESSAGE, 1, 300, body))));
    const auto p = NextNotify();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->message.head.Number(), 300u);
    EXPECT_EQ(BodyOf(p->message), body);
}

// ---- On loopback ----

TEST(COxtSocket, SendsTheGreetingAndTakesNewIds)
{
    oxttest::Listener listener;
    auto socket = oxttest::GameSocket();
    ASSERT_TRUE(socket->Connect("127.0.0.1", listener.Port(), 5, 0, GetCurrentThreadId(),
                                OXT_MODE_HELLO, {}, 0));
    const int fd = listener.Accept();
    ASSERT_GE(fd, 0);
    std::uint8_t greeting[25] = {};
    // MSG_WAITALL gathers the greeting even if it comes in pieces: a length word of 21 (0x15),
    // then 20 characters and their closing zero.
    ASSERT_EQ(::recv(fd, greeting, sizeof greeting, MSG_WAITALL), 25);
    // Compared as raw bytes, because a string comparison would stop at the zeros inside the length
    // word.
    EXPECT_EQ(std::memcmp(greeting, "\x15\0\0\0Hello! Diva Roreror.\0", 25), 0);
    ::close(fd);

    // Kept before closing, since Close sets the id back to 0. The next connection must get a
    // higher one, so that late messages can be told apart by id.
    const std::uint32_t first = socket->GetConnectionId();
    socket->Close();
    EXPECT_EQ(socket->GetConnectionId(), 0u);
    EXPECT_EQ(socket->GetSocket(), -1);
    ASSERT_TRUE(socket->Connect("127.0.0.1", listener.Port(), 5, 0, GetCurrentThreadId(),
                                OXT_MODE_HELLO, {}, 0));
    EXPECT_GT(socket->GetConnectionId(), first);
    socket->Close();
    socket->Close(); // closing twice is harmless
}

TEST(COxtSocket, RefusedAndTimedOutConnectsFail)
{
    auto socket = oxttest::GameSocket();
    int port = 0;
    {
        oxttest::Listener gone;
        port = gone.Port();
    }
    EXPECT_FALSE(socket->Connect("127.0.0.1", port, 5, 0, 0, OXT_MODE_HELLO, {}, 0));
    EXPECT_FALSE(socket->Connect("no.such.host.invalid", port, 1, 0, 0, OXT_MODE_HELLO, {}, 0));

    // A listener whose queue is full lets a connect hang: the time-out must end it.
    oxttest::Listener full(0);
    const std::vector<int> fillers = oxttest::FillBacklog(full.Port());
    // The pending connect is a held wait on the socket, so on the user-interface thread the wait
    // window answers meanwhile.
    int heldOnSocket = 0;
    plat::SetHoldWaiter([&](std::span<plat::Event* const> events,
                            std::span<const plat::WaitDescriptor> descriptors, DWORD ms) {
        if (plat::IsHeld() && descriptors.size() == 1 && descriptors[0].events == POLLOUT)
            ++heldOnSocket;
        return plat::WaitForAny(events, descriptors, ms);
    });
    EXPECT_FALSE(socket->Connect("127.0.0.1", full.Port(), 1, 0, 0, OXT_MODE_HELLO, {}, 0));
    plat::SetHoldWaiter({});
    EXPECT_EQ(heldOnSocket, 1);
    for (int fd : fillers)
        ::close(fd);
}

// A worker that ends without getting ready: the connection must not count as made.
TEST(COxtSocket, AWorkerThatIsNotReadyFailsTheConnect)
{
    class NoWorker : public COxtSocket
    {
    public:
        NoWorker()
            : COxtSocket(kKey, 128, OXT_FLAG_AES, 0, true, 4000)
        {
        }

    protected:
        void Run() override {}
    };
    oxttest::Listener listener;
    NoWorker socket;
    EXPECT_FALSE(socket.Connect("127.0.0.1", listener.Port(), 5, 0, 0, OXT_MODE_HELLO, {}, 0));
    // A failed connect leaves the same state as a closed connection: no descriptor and id 0.
    EXPECT_EQ(socket.GetSocket(), -1);
    EXPECT_EQ(socket.GetConnectionId(), 0u);
}

// Holds a listener and a client for the loopback cases. A test starts its serving peer or plans
// its own accept, then connects, and the test thread owns the client's notifications.
class COxtSocketLoopback : public ::testing::Test
{
protected:
    void SetUp() override
    {
        while (NextNotify(0)) {
        } // what earlier cases on this thread left behind
    }
    // A failed assertion in here returns from this helper alone, not from the test that called it.
    void Connect()
    {
        plat::EnsureMessageQueue();
        ASSERT_TRUE(m_client->Connect("127.0.0.1", m_listener.Port(), 5, 0, GetCurrentThreadId(),
                                      OXT_MODE_HELLO, {}, 0));
    }
    // Sends a request that expects a reply and waits up to waitMs. The result and timedOut
    // together tell an answer, a time-out and another failure apart.
    BOOL Ask(std::uint32_t number, const std::vector<std::uint8_t>& body, DWORD waitMs,
             OxtMessage& reply, int& timedOut)
    {
        OxtDeliveryInfo send;
        send.replyExpected = 1;
        return m_client->Request(send, MakeMessage(number, body), &reply, &timedOut, waitMs);
    }

    oxttest::Listener m_listener;
    std::unique_ptr<COxtSocket> m_client = oxttest::GameSocket();
};

TEST_F(COxtSocketLoopback, RequestGetsAReplyOfThreeParts)
{
    oxttest::ServingPeer server(m_listener, [](COxtSocket& s, const oxttest::Notify& n) {
        // Answers under the id of the request, which is how the client matches the two. The later
        // message without an expected reply gets none.
        if (n.info.replyExpected)
            s.Reply(static_cast<std::int32_t>(n.info.messageId), MakeMessage(10, kBig));
    });
    Connect();
    ASSERT_TRUE(server.Attached());
    OxtMessage reply;
    // Starts at -1 so that the 0 checked below must have been written by the request.
    int timedOut = -1;
    ASSERT_TRUE(Ask(201130, {1, 2}, 5000, reply, timedOut));
    EXPECT_EQ(timedOut, 0);
    EXPECT_EQ(reply.head.Number(), 10u);
    EXPECT_EQ(BodyOf(reply), kBig);

    // Without a reply expected the request returns once it is sent, leaving the out-record alone.
    OxtDeliveryInfo noReply;
    OxtMessage untouched = MakeMessage(77, {});
    EXPECT_TRUE(m_client->Request(noReply, MakeMessage(5, {}), &untouched, &timedOut, 5000));
    EXPECT_EQ(untouched.head.Number(), 77u);
}

// A request reads the socket itself while it waits and the worker keeps off it: a notification
// sent before the reply is delivered by the request, and one that comes after the request has
// returned by the worker, which reads again.
TEST_F(COxtSocketLoopback, NotificationsAroundARequestAreDelivered)
{
    oxttest::ServingPeer server(m_listener, [](COxtSocket& s, const oxttest::Notify& n) {
        OxtDeliveryInfo noReply;
        if (n.info.replyExpected) {
            s.Request(noReply, MakeMessage(211001, {1}), nullptr, nullptr, 0);
            s.Reply(static_cast<std::int32_t>(n.info.messageId), MakeMessage(10, {}));
        } else {
            s.Request(noReply, MakeMessage(211002, {2}), nullptr, nullptr, 0);
        }
    });
    Connect();
    ASSERT_TRUE(server.Attached());
    for (int round = 0; round < 3; ++round) {
        OxtMessage reply;
        int timedOut = 0;
        ASSERT_TRUE(Ask(201130, {}, 5000, reply, timedOut));
        OxtDeliveryInfo noReply;
        ASSERT_TRUE(m_client->Request(noReply, MakeMessage(5, {}), nullptr, nullptr, 0));
        for (const std::uint32_t expected : {211001u, 211002u}) {
            const auto n = NextNotify();
            ASSERT_TRUE(n) << round;
            EXPECT_EQ(n->message.head.Number(), expected) << round;
        }
    }
}

TEST_F(COxtSocketLoopback, WaitZeroAndCloseDuringAWaitReturnAtOnce)
{
    std::counting_semaphore<> received(0);
    oxttest::ServingPeer server(m_listener,
                                [&](COxtSocket&, const oxttest::Notify&) { received.release(); });
    Connect();
    ASSERT_TRUE(server.Attached());
    OxtMessage reply;
    int timedOut = 0;
    // With a wait of 0 the request is still sent, as the handler's first signal shows, but it
    // reports a time-out without waiting.
    EXPECT_FALSE(Ask(1, {}, 0, reply, timedOut));
    EXPECT_EQ(timedOut, 1);

    std::atomic<int> result{-1};
    std::thread asking([&] {
        OxtMessage r;
        int t = 0;
        // Encodes three outcomes: 1 for a reply, 0 for a time-out and 2 for another failure. The
        // test expects 0, so a close during a wait counts as a time-out.
        result = Ask(2, {}, 60000, r, t) ? 1 : (t == 1 ? 0 : 2);
    });
    // Both signals are needed before closing; after the first alone, the second request might not
    // have been sent yet.
    ASSERT_TRUE(received.try_acquire_for(std::chrono::seconds(5))); // the first request
    ASSERT_TRUE(received.try_acquire_for(std::chrono::seconds(5))); // the one now waiting
    m_client->Close();
    asking.join();
    EXPECT_EQ(result, 0); // failed as timed out, long before its minute
}

// A request first watches for its reply awake, then sleeps on the reply event: a reply that comes
// only once it sleeps must wake it, round after round, with the event reset in between.
TEST_F(COxtSocketLoopback, AReplyAfterTheRequestSleepsWakesIt)
{
    class Client : public COxtSocket
    {
    public:
        Client()
            : COxtSocket(kKey, 128, OXT_FLAG_AES, 0, true, 4000)
        {
        }
        // The flag is read under the reply lock. The peer may be missing before the connection is
        // made or after it is closed, which counts as not asleep.
        bool Asleep()
        {
            const PeerPtr peer = GetFirstPeer();
            if (!peer)
                return false;
            std::lock_guard lock(peer->replyLock);
            return peer->waiterAsleep;
        }
    };
    // Declared before the server, whose handler reads it, so it is destroyed after the server.
    Client client;
    oxttest::ServingPeer server(m_listener, [&](COxtSocket& s, const oxttest::Notify& n) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Holds the reply back until the request really sleeps; the five-second bound keeps a
        // request that does not sleep from hanging the test.
        while (!client.Asleep() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::yield();
        // Sends the round number back as the body, so a reply left over from an earlier round
        // would not pass for the current one.
        s.Reply(static_cast<std::int32_t>(n.info.messageId),
                MakeMessage(10, {static_cast<std::uint8_t>(n.message.head.Number())}));
    });
    plat::EnsureMessageQueue();
    ASSERT_TRUE(client.Connect("127.0.0.1", m_listener.Port(), 5, 0, GetCurrentThreadId(),
                               OXT_MODE_HELLO, {}, 0));
    ASSERT_TRUE(server.Attached());
    for (std::uint8_t round = 1; round <= 3; ++round) {
        OxtDeliveryInfo send;
        send.replyExpected = 1;
        OxtMessage reply;
        int timedOut = 0;
        ASSERT_TRUE(client.Request(send, MakeMessage(round, {}), &reply, &timedOut, 5000));
        EXPECT_EQ(BodyOf(reply), (std::vector<std::uint8_t>{round}));
    }
    client.Close();
}

// A reply that comes after its request gave up must neither answer the next request nor make
// the next reply look unexpected.
TEST_F(COxtSocketLoopback, LateReplyDoesNotConfuseTheNextRequest)
{
    // A manual event stays set until it is reset, so the release is not lost if the handler starts
    // waiting after it was given.
    plat::Event releaseLate(plat::EventReset::Manual);
    oxttest::ServingPeer server(m_listener, [&](COxtSocket& s, const oxttest::Notify& n) {
        const auto id = static_cast<std::int32_t>(n.info.messageId);
        const auto number = n.message.head.Number();
        if (number == 1) {
            // Keeps request 1 unanswered past its wait of 20. The handler's own bound lets it go
            // on even if the release does not come.
            releaseLate.Wait(5000);
            s.Reply(id, MakeMessage(10, {0xAA}));
        } else {
            s.Reply(id, MakeMessage(10, {static_cast<std::uint8_t>(number)}));
        }
    });
    Connect();
    ASSERT_TRUE(server.Attached());
    // Twenty rounds give the late reply and the next request many chances to cross in a different
    // order.
    for (int round = 0; round < 20; ++round) {
        OxtMessage reply;
        int timedOut = 0;
        releaseLate.Reset();
        EXPECT_FALSE(Ask(1, {}, 20, reply, timedOut));
        EXPECT_EQ(timedOut, 1);
        releaseLate.Set(); // the late reply races the next request
        ASSERT_TRUE(Ask(2, {}, 5000, reply, timedOut)) << "round " << round;
        // The answer must carry 2; 0xAA would mean that the late reply to request 1 had been taken
        // for this one.
        EXPECT_EQ(BodyOf(reply), (std::vector<std::uint8_t>{2}));
    }
    const auto posted = NextNotify(0);
    EXPECT_FALSE(posted) << "posted " << posted->message.head.Number(); // no error was posted
}

namespace
{

// The two ways a peer ends the stream, and the report each gives.
struct StreamEnd {
    const char* name;
    bool reset;
    std::uint32_t expected;
};
constexpr StreamEnd kStreamEnds[] = {{"reset", true, OXT_MSG_ERROR},
                                     {"close", false, OXT_MSG_CLOSED}};

void EndStream(int fd, bool reset)
{
    if (reset) {
        const linger hard{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    }
    ::close(fd);
}

} // namespace

TEST_F(COxtSocketLoopback, PeerCloseAndResetArePosted)
{
    for (const StreamEnd& c : kStreamEnds) {
        SCOPED_TRACE(c.name);
        Connect();
        const int fd = m_listener.Accept();
        ASSERT_GE(fd, 0);
        std::uint8_t greeting[25];
        ASSERT_EQ(::recv(fd, greeting, sizeof greeting, MSG_WAITALL), 25); // unread bytes reset
        EndStream(fd, c.reset);
        const auto n = NextNotify();
        ASSERT_TRUE(n);
        EXPECT_EQ(n->message.head.Number(), c.expected);
        EXPECT_EQ(n->info.connectionId, m_client->GetConnectionId());
        EXPECT_EQ(n->message.body, nullptr);
        m_client->Close();
    }
}

// The peer ends the stream while a request waits for its reply, at once, so the request itself
// is likely to read the end: the owner hears of it exactly once and in the right words, and the
// request fails as timed out.
TEST_F(COxtSocketLoopback, AnEndOfStreamDuringARequestIsReportedOnce)
{
    for (const StreamEnd& c : kStreamEnds) {
        SCOPED_TRACE(c.name);
        Connect();
        std::thread peer([&] {
            const int fd = m_listener.Accept();
            // The greeting and the whole request: unread bytes would turn a close into a reset.
            std::vector<std::uint8_t> bytes(25 + 4);
            ::recv(fd, bytes.data(), bytes.size(), MSG_WAITALL);
            bytes.resize(plat::GetU32LE(bytes.data() + 25));
            ::recv(fd, bytes.data(), bytes.size(), MSG_WAITALL);
            EndStream(fd, c.reset);
        });
        OxtMessage reply;
        int timedOut = 0;
        EXPECT_FALSE(Ask(7, {}, 300, reply, timedOut));
        EXPECT_EQ(timedOut, 1);
        peer.join();
        const auto n = NextNotify();
        ASSERT_TRUE(n);
        EXPECT_EQ(n->message.head.Number(), c.expected);
        EXPECT_FALSE(NextNotify(0));
        m_client->Close();
    }
}

// A peer that stops reading leaves a frame half sent: the stream can never be read in step again,
// so the connection reports itself broken and sends nothing more.
TEST_F(COxtSocketLoopback, AFrameSentInPartBreaksTheConnection)
{
    Connect();
    const int fd = m_listener.Accept();
    ASSERT_GE(fd, 0);
    // Small buffers at both ends hold far less than the 512 KiB body, and nothing reads from fd,
    // so the send must stall with part of a frame already out.
    const int small = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    ::setsockopt(m_client->GetSocket(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);

    OxtDeliveryInfo noReply;
    int timedOut = -1;
    EXPECT_FALSE(m_client->Request(noReply, MakeMessage(5, std::vector<std::uint8_t>(512 << 10)),
                                   nullptr, &timedOut, 5000));
    // The failure is reported as a broken connection, not as a reply that timed out.
    EXPECT_EQ(timedOut, 0);
    const auto n = NextNotify();
    ASSERT_TRUE(n);
    EXPECT_EQ(n->message.head.Number(), OXT_MSG_ERROR);
    // A new frame would land in the middle of the unfinished one, so even this small message has
    // to be refused.
    EXPECT_FALSE(m_client->Request(noReply, MakeMessage(6, {1}), nullptr, &timedOut, 5000));
    m_client->Close();
    ::close(fd);
}

// The key may be set again while the worker deciphers: every message sees one whole setting.
TEST_F(COxtSocketLoopback, CodecMayBeSetWhileMessagesArrive)
{
    constexpr int kCount = 300;
    const std::vector<std::uint8_t> body(3000, 0x21);
    // A single message from the client sets off the whole run of 300, so they arrive while the
    // other thread is changing the codec.
    oxttest::ServingPeer server(m_listener, [&](COxtSocket& s, const oxttest::Notify&) {
        OxtDeliveryInfo noReply;
        for (int i = 0; i < kCount; ++i)
            s.Request(noReply, MakeMessage(211040, body), nullptr, nullptr, 0);
    });
    Connect();
    ASSERT_TRUE(server.Attached());
    std::atomic<bool> done{false};
    std::thread changer([&] {
        // Ever longer keys with the same first 16 bytes: the stored key moves, the cipher stays.
        std::vector<std::uint8_t> key = kKey;
        while (!done) {
            // Grows by 16 bytes a round up to 4096, then starts again at the original length.
            key.resize(key.size() < 4096 ? key.size() + 16 : kKey.size());
            m_client->SetCodec(key, 128, OXT_FLAG_AES, 0);
        }
    });
    OxtDeliveryInfo noReply;
    EXPECT_TRUE(m_client->Request(noReply, MakeMessage(1, {}), nullptr, nullptr, 0));
    int received = 0;
    for (; received < kCount; ++received) {
        const auto n = NextNotify();
        // Leaves the loop instead of asserting: returning here would destroy a thread that has not
        // been joined, which ends the program.
        if (!n || BodyOf(n->message) != body)
            break;
    }
    done = true;
    changer.join();
    EXPECT_EQ(received, kCount);
}

// The serving side here is an independent peer written from the wire layout alone.
TEST(COxtSocket, ExchangesRequestsWithAnIndependentPeer)
{
    std::string hex;
    for (std::uint8_t b : kKey) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", b);
        hex += two;
    }
    // The key is passed in hex. Error output joins the pipe, so a failing script shows its message
    // in the assertion text.
    const std::string command = "/usr/bin/python3 '" RUVO_NET_WIRE_SERVER "' " + hex + " 2 2>&1";
    std::FILE* peer = ::popen(command.c_str(), "r");
    ASSERT_NE(peer, nullptr);
    char line[64] = {};
    ASSERT_NE(std::fgets(line, sizeof line, peer), nullptr);
    // The script's first line is the port it listens on. Reading it also makes the test wait until
    // the peer has got that far; atoi gives 0 for other text, which the next check rejects.
    const int port = std::atoi(line);
    ASSERT_GT(port, 0) << line;

    plat::EnsureMessageQueue();
    auto socket = oxttest::GameSocket();
    ASSERT_TRUE(
        socket->Connect("127.0.0.1", port, 5, 0, GetCurrentThreadId(), OXT_MODE_HELLO, {}, 0));
    for (const auto& body : {std::vector<std::uint8_t>{1, 2, 3}, kBig}) {
        OxtDeliveryInfo send;
        send.replyExpected = 1;
        OxtMessage reply;
        int timedOut = 0;
        ASSERT_TRUE(socket->Request(send, MakeMessage(201130, body), &reply, &timedOut, 10000));
        EXPECT_EQ(reply.head.Number(), 10u);
        // The peer answers with the request's number and then the body reversed: 201130 is
        // 0x000311AA, so its bytes in little-endian order are AA 11 03 00.
        std::vector<std::uint8_t> expected = {0xAA, 0x11, 0x03, 0x00}; // 201130
        expected.insert(expected.end(), body.rbegin(), body.rend());
        EXPECT_EQ(BodyOf(reply), expected);
    }
    socket->Close();
    std::string rest;
    // Reads to the end of the output before pclose, which waits for the script and returns its
    // exit status; the text is kept for the checks below.
    while (std::fgets(line, sizeof line, peer))
        rest += line;
    EXPECT_EQ(::pclose(peer), 0) << rest;
    EXPECT_NE(rest.find("served 2"), std::string::npos) << rest;
}
