#include "net/OxtAes.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <memory>

#include <openssl/evp.h>

namespace
{

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

// Fetched once: an implicit fetch on every key schedule would cost more than a game message's
// whole cipher text. Kept for the life of the process.
const EVP_CIPHER* EcbCipher(int keyWords)
{
    static EVP_CIPHER* const aes128 = EVP_CIPHER_fetch(nullptr, "AES-128-ECB", nullptr);
    static EVP_CIPHER* const aes192 = EVP_CIPHER_fetch(nullptr, "AES-192-ECB", nullptr);
    static EVP_CIPHER* const aes256 = EVP_CIPHER_fetch(nullptr, "AES-256-ECB", nullptr);
    switch (keyWords) {
    case 4:
        return aes128;
    case 6:
        return aes192;
    case 8:
        return aes256;
    default:
        return nullptr;
    }
}

// ECB with padding off: every update of whole blocks gives the same number of bytes at once.
bool Run(EVP_CIPHER_CTX* ctx, const std::uint8_t* in, std::size_t length, std::uint8_t* out)
{
    while (length > 0) {
        const int step = static_cast<int>(std::min<std::size_t>(length, INT_MAX & ~15));
        int written = 0;
        if (EVP_CipherUpdate(ctx, out, &written, in, step) != 1 || written != step)
            return false;
        in += step;
        out += step;
        length -= static_cast<std::size_t>(step);
    }
    return true;
}

// The round keys of the last key used on this thread, one schedule per direction. A cipher object
// lives for one message, and making an OpenSSL context costs more than enciphering a few
// kilobytes, so a schedule is made again only for another key. Every use compares the key, so
// objects with different keys may take turns on one thread.
struct Schedule {
    CtxPtr ctx;
    const EVP_CIPHER* cipher = nullptr;
    std::array<std::uint8_t, 32> key{};

    ~Schedule() { OPENSSL_cleanse(key.data(), key.size()); }
};
thread_local Schedule t_schedules[2];

} // namespace

void* COxtAes::Ctx(bool encrypt)
{
    const auto* cipher = static_cast<const EVP_CIPHER*>(m_cipher);
    if (!cipher)
        return nullptr;
    Schedule& schedule = t_schedules[encrypt ? 1 : 0];
    if (schedule.ctx && schedule.cipher == cipher && schedule.key == m_key)
        return schedule.ctx.get();
    schedule.cipher = nullptr;
    if (!schedule.ctx)
        schedule.ctx.reset(EVP_CIPHER_CTX_new());
    if (!schedule.ctx ||
        EVP_CipherInit_ex2(schedule.ctx.get(), cipher, m_key.data(), nullptr, encrypt ? 1 : 0,
                           nullptr) != 1 ||
        EVP_CIPHER_CTX_set_padding(schedule.ctx.get(), 0) != 1)
        return nullptr;
    schedule.cipher = cipher;
    schedule.key = m_key;
    return schedule.ctx.get();
}

COxtAes::COxtAes() = default;

COxtAes::~COxtAes()
{
    OPENSSL_cleanse(m_key.data(), m_key.size());
}

bool COxtAes::MakeKey(std::span<const std::uint8_t> key, int keyBits)
{
    OPENSSL_cleanse(m_key.data(), m_key.size());
    m_cipher = nullptr;
    if (keyBits <= 0)
        return false;
    const int words = (keyBits + 31) / 32;
    const EVP_CIPHER* cipher = EcbCipher(words);
    const std::size_t bytes = static_cast<std::size_t>(words) * 4;
    if (!cipher || key.size() < bytes)
        return false;
    std::memcpy(m_key.data(), key.data(), bytes);
    m_cipher = cipher;
    return true;
}

bool COxtAes::EncryptBlock(const std::uint8_t* in, std::uint8_t* out)
{
    auto* ctx = static_cast<EVP_CIPHER_CTX*>(Ctx(true));
    return ctx && Run(ctx, in, kBlock, out);
}

bool COxtAes::DecryptBlock(const std::uint8_t* in, std::uint8_t* out)
{
    auto* ctx = static_cast<EVP_CIPHER_CTX*>(Ctx(false));
    return ctx && Run(ctx, in, kBlock, out);
}

bool COxtAes::EncryptBlocks(std::span<const std::uint8_t> in, std::span<std::uint8_t> out)
{
    if (in.size() % kBlock != 0 || out.size() < in.size())
        return false;
    auto* ctx = static_cast<EVP_CIPHER_CTX*>(Ctx(true));
    return ctx && Run(ctx, in.data(), in.size(), out.data());
}

bool COxtAes::EncryptEcb(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                         std::size_t& outLength)
{
    outLength = EcbLength(in.size());
    if (out.empty())
        return true;
    if (out.size() < outLength)
        return false;
    auto* ctx = static_cast<EVP_CIPHER_CTX*>(Ctx(true));
    if (!ctx)
        return false;
    // The tail is taken before anything is written, so `out` may overlay `in`.
    const std::size_t full = in.size() - in.size() % kBlock;
    std::array<std::uint8_t, kBlock> last{};
    if (in.size() > full)
        std::memcpy(last.data(), in.data() + full, in.size() - full);
    return Run(ctx, in.data(), full, out.data()) &&
           Run(ctx, last.data(), kBlock, out.data() + full);
}

bool COxtAes::DecryptEcb(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                         std::size_t& outLength)
{
    outLength = in.size();
    if (in.size() % kBlock != 0)
        return false;
    if (out.empty())
        return true;
    if (out.size() < in.size())
        return false;
    auto* ctx = static_cast<EVP_CIPHER_CTX*>(Ctx(false));
    return ctx && Run(ctx, in.data(), in.size(), out.data());
}
