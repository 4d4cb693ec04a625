// The game's codec settings (cipher on, compression off) against the raw cipher and a plain copy
// of the same bytes; the goal is the codec within 1.5x of raw AES-128-ECB: Encode against
// RawAesEcb/encrypt, Decode against RawAesEcb/decrypt. Encode and Decode each refill the buffer
// with one copy per message; RoundTrip encodes and decodes the same buffer, so it holds the codec
// alone and compares with RawAesRoundTrip.
#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include "net/ByteBuffer.h"
#include "net/OxtCodec.h"
#include "net/OxtWire.h"

namespace
{

constexpr std::uint8_t kKey[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};

std::vector<std::uint8_t> PlainMessage(std::size_t size)
{
    std::vector<std::uint8_t> body(size - OxtMessageHead::kWithLength);
    for (std::size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<std::uint8_t>(i * 13);
    OxtMessageHead head;
    head.SetNumber(211040);
    CByteBuffer buffer;
    net::WritePlainMessage(head, body, buffer);
    return {buffer.Bytes().begin(), buffer.Bytes().end()};
}

// Bytes to refill the buffer from, 64 bytes into their block for the reason given at Memcpy.
class Source
{
public:
    explicit Source(std::span<const std::uint8_t> bytes)
        : m_storage(bytes.size() + 64)
    {
        std::copy(bytes.begin(), bytes.end(), m_storage.begin() + 64);
    }
    std::span<const std::uint8_t> Bytes() const { return std::span(m_storage).subspan(64); }

private:
    std::vector<std::uint8_t> m_storage;
};

void Encode(benchmark::State& state)
{
    const auto plain = PlainMessage(static_cast<std::size_t>(state.range(0)));
    const Source source(plain);
    CByteBuffer buffer;
    for (auto _ : state) {
        buffer.Reset();
        buffer.Append(source.Bytes());
        COxtCodec codec(kKey, 128, OXT_FLAG_AES, 0);
        benchmark::DoNotOptimize(codec.Process(buffer, OXT_ENCODE));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * plain.size()));
}

void Decode(benchmark::State& state)
{
    const auto plain = PlainMessage(static_cast<std::size_t>(state.range(0)));
    CByteBuffer buffer;
    buffer.Append(plain);
    COxtCodec(kKey, 128, OXT_FLAG_AES, 0).Process(buffer, OXT_ENCODE);
    const Source encoded(buffer.Bytes());
    for (auto _ : state) {
        buffer.Reset();
        buffer.Append(encoded.Bytes());
        COxtCodec codec(kKey, 128, OXT_FLAG_AES, 0);
        benchmark::DoNotOptimize(codec.Process(buffer, OXT_DECODE));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * plain.size()));
}

void RoundTrip(benchmark::State& state)
{
    const auto plain = PlainMessage(static_cast<std::size_t>(state.range(0)));
    CByteBuffer buffer;
    buffer.Append(plain);
    for (auto _ : state) {
        COxtCodec codec(kKey, 128, OXT_FLAG_AES, 0);
        benchmark::DoNotOptimize(codec.Process(buffer, OXT_ENCODE));
        benchmark::DoNotOptimize(codec.Process(buffer, OXT_DECODE));
        benchmark::ClobberMemory();
    }
    if (buffer.GetSize() != plain.size())
        state.SkipWithError("round trip changed the message");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * plain.size()));
}

struct Ctx {
    explicit Ctx(bool encrypt)
    {
        EVP_CipherInit_ex(ctx, EVP_aes_128_ecb(), nullptr, kKey, nullptr, encrypt ? 1 : 0);
        EVP_CIPHER_CTX_set_padding(ctx, 0);
    }
    ~Ctx() { EVP_CIPHER_CTX_free(ctx); }
    void Run(const std::vector<std::uint8_t>& in, std::vector<std::uint8_t>& out) const
    {
        int n = 0;
        EVP_CipherUpdate(ctx, out.data(), &n, in.data(), static_cast<int>(in.size()));
    }
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
};

// The cipher alone over the same bytes, its key schedule made once.
void RawAesRoundTrip(benchmark::State& state)
{
    std::vector<std::uint8_t> in(static_cast<std::size_t>(state.range(0)) / 16 * 16 + 16, 0x42);
    std::vector<std::uint8_t> out(in.size());
    const Ctx encrypt(true);
    const Ctx decrypt(false);
    for (auto _ : state) {
        encrypt.Run(in, out);
        decrypt.Run(out, in);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * state.range(0)));
}

// One direction of the cipher alone: encrypt is the baseline of Encode, decrypt of Decode.
void RawAesEcb(benchmark::State& state, bool encrypt)
{
    std::vector<std::uint8_t> in(static_cast<std::size_t>(state.range(0)) / 16 * 16 + 16, 0x42);
    std::vector<std::uint8_t> out(in.size());
    const Ctx ctx(encrypt);
    for (auto _ : state) {
        ctx.Run(in, out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * state.range(0)));
}

// The target starts 64 bytes into its block: source and target at the same offset in a 4 KB page
// make every load wait on a store and would measure that stall rather than the copy.
void Memcpy(benchmark::State& state)
{
    const std::vector<std::uint8_t> in(static_cast<std::size_t>(state.range(0)), 0x42);
    std::vector<std::uint8_t> out(in.size() + 64);
    for (auto _ : state) {
        std::memcpy(out.data() + 64, in.data(), in.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * state.range(0)));
}

} // namespace

BENCHMARK(Encode)->Arg(4 << 10)->Arg(64 << 10);
BENCHMARK(Decode)->Arg(4 << 10)->Arg(64 << 10);
BENCHMARK(RoundTrip)->Arg(4 << 10)->Arg(64 << 10);
BENCHMARK_CAPTURE(RawAesEcb, encrypt, true)->Arg(4 << 10)->Arg(64 << 10);
BENCHMARK_CAPTURE(RawAesEcb, decrypt, false)->Arg(4 << 10)->Arg(64 << 10);
BENCHMARK(RawAesRoundTrip)->Arg(4 << 10)->Arg(64 << 10);
BENCHMARK(Memcpy)->Arg(4 << 10)->Arg(64 << 10);
