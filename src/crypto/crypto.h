#pragma once
// The cryptographic primitives of the program behind one interface: the database codec
// needs PBKDF2-HMAC-SHA512, AES-256-CBC, HMAC-SHA512 and random bytes, the PDF writer a
// SHA-256 digest. CMake picks the backend: OpenSSL's libcrypto, or the system's own
// (Windows CNG) where the program is built for Windows.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace pt::crypto {

inline constexpr std::size_t kAesKeySize = 32;
inline constexpr std::size_t kAesBlockSize = 16;
inline constexpr std::size_t kSha512Size = 64;
inline constexpr std::size_t kSha256Size = 32;

// PBKDF2 with HMAC-SHA512; fills all of `key`. Throws std::runtime_error on failure.
void pbkdf2HmacSha512(std::span<const std::uint8_t> password, std::span<const std::uint8_t> salt,
                      int iterations, std::span<std::uint8_t> key);

// HMAC-SHA512 under one key for many messages: the key's padded blocks are hashed once
// here, so a message costs only its own blocks. The key's states are wiped when destroyed.
class HmacSha512 {
public:
    explicit HmacSha512(std::span<const std::uint8_t> key);
    ~HmacSha512();
    HmacSha512(const HmacSha512&) = delete;
    HmacSha512& operator=(const HmacSha512&) = delete;

    // The MAC of `first` followed by `second`.
    void sign(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second,
              std::span<std::uint8_t, kSha512Size> mac) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

enum class Direction { Encrypt, Decrypt };

// AES-256-CBC without padding: `in` is a whole number of blocks, `out` as long as `in`.
void aes256Cbc(Direction direction, std::span<const std::uint8_t, kAesKeySize> key,
               std::span<const std::uint8_t, kAesBlockSize> iv, std::span<const std::uint8_t> in,
               std::span<std::uint8_t> out);

// Bytes from the system's cryptographic random source.
void randomBytes(std::span<std::uint8_t> out);

// Comparison whose time does not depend on where the bytes differ.
bool equalInConstantTime(const void* a, const void* b, std::size_t size);

// Overwrites secrets in a way the compiler keeps.
void wipe(void* data, std::size_t size);

// A SHA-256 digest over parts given one after another.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(std::string_view bytes);
    std::array<std::uint8_t, kSha256Size> finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace pt::crypto
