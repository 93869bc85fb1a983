#pragma once
// The page format of an SQLCipher-4 database: every page of 4096 bytes ends with an
// 80-byte reserve holding the page's IV and its HMAC. Page 1 starts with the file's
// plaintext salt instead of the "SQLite format 3" magic.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace pt::crypto {
class HmacSha512;
}

namespace pt::data {

inline constexpr std::size_t kPageSize = 4096;
inline constexpr std::size_t kSaltSize = 16;
inline constexpr std::size_t kIvSize = 16;
inline constexpr std::size_t kHmacSize = 64;
inline constexpr std::size_t kReserveSize = kIvSize + kHmacSize;  // 80
inline constexpr int kKdfIterations = 256000;

using Salt = std::array<std::uint8_t, kSaltSize>;

// The two keys derived from a passphrase and the file's salt. Wiped when destroyed.
class PageKeys {
public:
    PageKeys(std::string_view passphrase, const Salt& salt, int iterations = kKdfIterations);
    ~PageKeys();
    PageKeys(const PageKeys&) = delete;
    PageKeys& operator=(const PageKeys&) = delete;

    const Salt& salt() const { return salt_; }

    // Encrypts the plaintext page `page` (number `pgno`, from 1) into `out` with a fresh
    // random IV. Both spans are kPageSize bytes.
    void encrypt(std::uint32_t pgno, std::span<const std::uint8_t> page, std::span<std::uint8_t> out) const;

    // Checks the HMAC and decrypts. Returns false, leaving `out` zeroed, when the page
    // does not belong to these keys (wrong key or damage).
    bool decrypt(std::uint32_t pgno, std::span<const std::uint8_t> page, std::span<std::uint8_t> out) const;

private:
    void pageHmac(std::uint32_t pgno, const std::uint8_t* data, std::size_t size, std::uint8_t* mac) const;

    Salt salt_{};
    std::array<std::uint8_t, 32> cipherKey_{};
    std::unique_ptr<crypto::HmacSha512> pageMac_;
};

// A fresh random salt for a new database.
Salt randomSalt();

}  // namespace pt::data
