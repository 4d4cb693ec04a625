#pragma once
// AES-128 ECB without padding straight from OpenSSL: the outside reference the tests hold our
// cipher, the hall's records and the wire's cipher layer against.
#include <cstdint>
#include <span>
#include <vector>

#include <openssl/evp.h>

namespace testoracle
{

inline std::vector<std::uint8_t> OpenSslEcb(std::span<const std::uint8_t> key,
                                            std::span<const std::uint8_t> in, bool encrypt = true)
{
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(ctx, EVP_aes_128_ecb(), nullptr, key.data(), nullptr, encrypt ? 1 : 0);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    std::vector<std::uint8_t> out(in.size() + 16);
    int n = 0;
    int tail = 0;
    EVP_CipherUpdate(ctx, out.data(), &n, in.data(), static_cast<int>(in.size()));
    EVP_CipherFinal_ex(ctx, out.data() + n, &tail);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(static_cast<std::size_t>(n + tail));
    return out;
}

} // namespace testoracle
