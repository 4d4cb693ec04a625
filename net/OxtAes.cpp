#include "net/OxtAes.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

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

} // namespace

struct COxtAes::Impl {
    std::array<std::uint8_t, 32> key{};
    const EVP_CIPHER* cipher = nullptr;
    CtxPtr enc;
    CtxPtr dec;

    ~Impl() { OPENSSL_cleanse(key.data(), key.size()); }

    // The round keys of each direction are made on first use of that direction.
    EVP_CIPHER_CTX* Ctx(bool encrypt)
    {
        CtxPtr& slot = encrypt ? enc : dec;
        if (slot || !cipher)
            return slot.get();
        CtxPtr ctx(EVP_CIPHER_CTX_new());
        if (!ctx ||
            EVP_CipherInit_ex2(ctx.get(), cipher, key.data(), nullptr, encrypt ? 1 : 0, nullptr) !=
                1 ||
            EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1)
            return nullptr;
        slot = std::move(ctx);
        return slot.get();
    }
};

COxtAes::COxtAes()
    : m_impl(std::make_unique<Impl>())
{
}

COxtAes::~COxtAes() = default;

bool COxtAes::MakeKey(std::span<const std::uint8_t> key, int keyBits)
{
    m_impl = std::make_unique<Impl>();
    if (keyBits <= 0)
        return false;
    const int words = (keyBits + 31) / 32;
    const EVP_CIPHER* cipher = EcbCipher(words);
    const std::size_t bytes = static_cast<std::size_t>(words) * 4;
    if (!cipher || key.size() < bytes)
        return false;
    std::memcpy(m_impl->key.data(), key.data(), bytes);
    m_impl->cipher = cipher;
    return true;
}

bool COxtAes::EncryptBlock(const std::uint8_t* in, std::uint8_t* out)
{
    EVP_CIPHER_CTX* ctx = m_impl->Ctx(true);
    return ctx && Run(ctx, in, kBlock, out);
}

bool COxtAes::DecryptBlock(const std::uint8_t* in, std::uint8_t* out)
{
    EVP_CIPHER_CTX* ctx = m_impl->Ctx(false);
    return ctx && Run(ctx, in, kBlock, out);
}

bool COxtAes::EncryptEcb(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                         std::size_t& outLength)
{
    outLength = EcbLength(in.size());
    if (out.empty())
        return true;
    if (out.size() < outLength)
        return false;
    EVP_CIPHER_CTX* ctx = m_impl->Ctx(true);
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
    EVP_CIPHER_CTX* ctx = m_impl->Ctx(false);
    return ctx && Run(ctx, in.data(), in.size(), out.data());
}
