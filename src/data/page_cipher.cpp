/*
 * Derives a file's AES and HMAC keys from a passphrase and its salt, and turns 4096-byte plaintext
 * pages into authenticated ciphertext pages and back. The content up to the 80-byte reserve is
 * AES-256-CBC encrypted under a fresh IV stored in the reserve, followed by an HMAC-SHA512 over
 * the ciphertext, the IV and the page number, which decrypt checks before decrypting. The first 16
 * bytes of page 1 lie outside both: the salt on disk, the SQLite magic in plaintext.
 */
#include "data/page_cipher.h"

#include "crypto/crypto.h"

#include <cstring>

namespace pt::data {
namespace {

constexpr std::uint8_t kSqliteMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                           'o', 'r', 'm', 'a', 't', ' ', '3', 0};
// At 4016 bytes the IV starts, and the HMAC follows at 4032.
constexpr std::size_t kContentEnd = kPageSize - kReserveSize;

void aesCbc(crypto::Direction direction, const std::uint8_t* key, const std::uint8_t* iv,
            const std::uint8_t* in, std::size_t size, std::uint8_t* out)
{
    crypto::aes256Cbc(direction, std::span<const std::uint8_t, crypto::kAesKeySize>(key, crypto::kAesKeySize),
                      std::span<const std::uint8_t, crypto::kAesBlockSize>(iv, crypto::kAesBlockSize),
                      {in, size}, {out, size});
}

// Page 1's encrypted run starts after the salt, giving 4000 bytes instead of 4016; both are whole
// AES blocks.
std::size_t contentStart(std::uint32_t pgno) { return pgno == 1 ? kSaltSize : 0; }

}  // namespace

PageKeys::PageKeys(std::string_view passphrase, const Salt& salt, int iterations) : salt_(salt)
{
    crypto::pbkdf2HmacSha512({reinterpret_cast<const std::uint8_t*>(passphrase.data()), passphrase.size()},
                             salt_, iterations, cipherKey_);
    // The HMAC key comes from the cipher key rather than the passphrase, using the salt XORed with
    // 0x3a and two iterations, so the two keys differ.
    Salt hmacSalt = salt_;
    for (auto& b : hmacSalt)
        b ^= 0x3a;
    std::array<std::uint8_t, 32> hmacKey{};
    crypto::pbkdf2HmacSha512(cipherKey_, hmacSalt, 2, hmacKey);
    pageMac_ = std::make_unique<crypto::HmacSha512>(hmacKey);
    crypto::wipe(hmacKey.data(), hmacKey.size());
}

PageKeys::~PageKeys() { crypto::wipe(cipherKey_.data(), cipherKey_.size()); }

void PageKeys::pageHmac(std::uint32_t pgno, const std::uint8_t* data, std::size_t size,
                        std::uint8_t* mac) const
{
    // HMAC over ciphertext || IV || page number (little-endian); the IV directly follows
    // the ciphertext on the page, so both are one run of bytes.
    std::uint8_t number[4];
    // Page 258 becomes the bytes 02 01 00 00.
    for (int i = 0; i < 4; ++i)
        number[i] = static_cast<std::uint8_t>(pgno >> (8 * i));
    pageMac_->sign({data, size}, number, std::span<std::uint8_t, kHmacSize>(mac, kHmacSize));
}

void PageKeys::encrypt(std::uint32_t pgno, std::span<const std::uint8_t> page,
                       std::span<std::uint8_t> out) const
{
    const std::size_t start = contentStart(pgno);
    std::uint8_t* iv = out.data() + kContentEnd;
    crypto::randomBytes({iv, kIvSize});
    aesCbc(crypto::Direction::Encrypt, cipherKey_.data(), iv, page.data() + start, kContentEnd - start,
           out.data() + start);
    // The cipher run starts at byte 16 and leaves bytes 0..15 of out untouched, so the salt is
    // copied in afterwards. The HMAC run starts there too and never covers the salt.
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
    // A mismatch zeroes the whole output, so no partial plaintext of a foreign or damaged page
    // reaches the caller.
    if (!crypto::equalInConstantTime(mac, page.data() + kContentEnd + kIvSize, kHmacSize)) {
        std::memset(out.data(), 0, out.size());
        return false;
    }
    aesCbc(crypto::Direction::Decrypt, cipherKey_.data(), page.data() + kContentEnd, page.data() + start,
           kContentEnd - start, out.data() + start);
    if (start)
        std::memcpy(out.data(), kSqliteMagic, sizeof kSqliteMagic);
    // The reserve (IV and HMAC) is carried over unchanged, so the plaintext page ends with the
    // same 80 bytes as on disk.
    std::memcpy(out.data() + kContentEnd, page.data() + kContentEnd, kReserveSize);
    return true;
}

Salt randomSalt()
{
    Salt salt{};
    crypto::randomBytes(salt);
    return salt;
}

}  // namespace pt::data
