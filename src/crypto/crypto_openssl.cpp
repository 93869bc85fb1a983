// The primitives over OpenSSL's libcrypto.
#include "crypto/crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace pt::crypto {

namespace {

// These deleters let unique_ptr free the OpenSSL contexts on every path, including the throws
// below.
struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

struct DigestCtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

}  // namespace

void aes256Cbc(Direction direction, std::span<const std::uint8_t, kAesKeySize> key,
               std::span<const std::uint8_t, kAesBlockSize> iv, std::span<const std::uint8_t> in,
               std::span<std::uint8_t> out)
{
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
    int written = 0;
    int last = 0;
    const int encrypt = direction == Direction::Encrypt ? 1 : 0;
    // The checks short-circuit in order, so a partial block, a short output or a null context
    // throws before the context is used. Padding is off, so Final adds nothing and the output is
    // exactly in.size() bytes: 64 bytes in, 64 out.
    if (in.size() % kAesBlockSize != 0 || out.size() < in.size() || !ctx ||
        EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data(), encrypt) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1 ||
        EVP_CipherUpdate(ctx.get(), out.data(), &written, in.data(), static_cast<int>(in.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), out.data() + written, &last) != 1)
        throw std::runtime_error("AES-256-CBC failed");
}

void randomBytes(std::span<std::uint8_t> out)
{
    // RAND_bytes returns 1 only on success; any other result throws.
    if (RAND_bytes(out.data(), static_cast<int>(out.size())) != 1)
        throw std::runtime_error("no random bytes");
}

bool equalInConstantTime(const void* a, const void* b, std::size_t size)
{
    // CRYPTO_memcmp tells only equal from unequal; zero means all size bytes matched.
    return CRYPTO_memcmp(a, b, size) == 0;
}

void wipe(void* data, std::size_t size) { OPENSSL_cleanse(data, size); }

struct Sha256::State {
    std::unique_ptr<EVP_MD_CTX, DigestCtxFree> ctx{EVP_MD_CTX_new()};
};

// The context is created with the State and initialised here, so update and finish can rely on a
// SHA-256 context.
Sha256::Sha256() : state_(std::make_unique<State>())
{
    if (!state_->ctx || EVP_DigestInit_ex(state_->ctx.get(), EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
}

Sha256::~Sha256() = default;

void Sha256::update(std::string_view bytes)
{
    if (EVP_DigestUpdate(state_->ctx.get(), bytes.data(), bytes.size()) != 1)
        throw std::runtime_error("SHA-256 failed");
}

std::array<std::uint8_t, kSha256Size> Sha256::finish()
{
    std::array<std::uint8_t, kSha256Size> digest{};
    unsigned int size = 0;
    // The digest length is checked as well, so the returned array is always fully written.
    if (EVP_DigestFinal_ex(state_->ctx.get(), digest.data(), &size) != 1 || size != kSha256Size)
        throw std::runtime_error("SHA-256 failed");
    return digest;
}

}  // namespace pt::crypto
