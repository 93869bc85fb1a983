#include "data/page_cipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <cstring>
#include <memory>
#include <stdexcept>

namespace pt::data {
namespace {

constexpr std::uint8_t kSqliteMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                           'o', 'r', 'm', 'a', 't', ' ', '3', 0};
constexpr std::size_t kContentEnd = kPageSize - kReserveSize;

struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

void aesCbc(bool encrypt, const std::uint8_t* key, const std::uint8_t* iv,
            const std::uint8_t* in, std::size_t size, std::uint8_t* out)
{
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
    int written = 0;
    int last = 0;
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key, iv, encrypt ? 1 : 0) != 1
        || EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1
        || EVP_CipherUpdate(ctx.get(), out, &written, in, static_cast<int>(size)) != 1
        || EVP_CipherFinal_ex(ctx.get(), out + written, &last) != 1)
        throw std::runtime_error("AES-256-CBC failed");
}

std::size_t contentStart(std::uint32_t pgno) { return pgno == 1 ? kSaltSize : 0; }

}  // namespace

PageKeys::PageKeys(std::string_view passphrase, const Salt& salt, int iterations) : salt_(salt)
{
    if (PKCS5_PBKDF2_HMAC(passphrase.data(), static_cast<int>(passphrase.size()), salt_.data(),
                          static_cast<int>(salt_.size()), iterations, EVP_sha512(),
                          static_cast<int>(cipherKey_.size()), cipherKey_.data()) != 1)
        throw std::runtime_error("key derivation failed");
    Salt hmacSalt = salt_;
    for (auto& b : hmacSalt)
        b ^= 0x3a;
    if (PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(cipherKey_.data()),
                          static_cast<int>(cipherKey_.size()), hmacSalt.data(),
                          static_cast<int>(hmacSalt.size()), 2, EVP_sha512(),
                          static_cast<int>(hmacKey_.size()), hmacKey_.data()) != 1)
        throw std::runtime_error("key derivation failed");
}

PageKeys::~PageKeys()
{
    OPENSSL_cleanse(cipherKey_.data(), cipherKey_.size());
    OPENSSL_cleanse(hmacKey_.data(), hmacKey_.size());
}

void PageKeys::pageHmac(std::uint32_t pgno, const std::uint8_t* data, std::size_t size,
                        std::uint8_t* mac) const
{
    // HMAC over ciphertext || IV || page number (little-endian); the IV directly follows
    // the ciphertext on the page, so both are one run of bytes.
    std::uint8_t buffer[kPageSize];
    std::memcpy(buffer, data, size);
    for (int i = 0; i < 4; ++i)
        buffer[size + i] = static_cast<std::uint8_t>(pgno >> (8 * i));
    unsigned int macSize = 0;
    if (!HMAC(EVP_sha512(), hmacKey_.data(), static_cast<int>(hmacKey_.size()), buffer, size + 4,
              mac, &macSize)
        || macSize != kHmacSize)
        throw std::runtime_error("HMAC-SHA512 failed");
}

void PageKeys::encrypt(std::uint32_t pgno, std::span<const std::uint8_t> page,
                       std::span<std::uint8_t> out) const
{
    const std::size_t start = contentStart(pgno);
    std::uint8_t* iv = out.data() + kContentEnd;
    if (RAND_bytes(iv, static_cast<int>(kIvSize)) != 1)
        throw std::runtime_error("no random bytes for the page IV");
    aesCbc(true, cipherKey_.data(), iv, page.data() + start, kContentEnd - start, out.data() + start);
    if (start)
        std::memcpy(out.data(), salt_.data(), kSaltSize);
    pageHmac(pgno, out.data() + start, kContentEnd + kIvSize - start, out.data() + kContentEnd + kIvSize);
}

bool PageKeys::decrypt(std::uint32_t pgno, std::span<const std::uint8_t> page,
                       std::span<std::uint8_t> out) const
{
    const std::size_t start = contentStart(pgno);
    std::uint8_t mac[kHmacSize];
    pageHmac(pgno, page.data() + start, kContentEnd + kIvSize - start, mac);
    if (CRYPTO_memcmp(mac, page.data() + kContentEnd + kIvSize, kHmacSize) != 0) {
        std::memset(out.data(), 0, out.size());
        return false;
    }
    aesCbc(false, cipherKey_.data(), page.data() + kContentEnd, page.data() + start,
           kContentEnd - start, out.data() + start);
    if (start)
        std::memcpy(out.data(), kSqliteMagic, sizeof kSqliteMagic);
    std::memcpy(out.data() + kContentEnd, page.data() + kContentEnd, kReserveSize);
    return true;
}

Salt randomSalt()
{
    Salt salt{};
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1)
        throw std::runtime_error("no random bytes for the salt");
    return salt;
}

}  // namespace pt::data
