/*
 * Checks crypto::pbkdf2HmacSha512 two ways: against OpenSSL's PKCS5_PBKDF2_HMAC with SHA-512 over
 * a table of passphrase, salt, count and length shapes, and against fixed hex answers for the RFC
 * 6070 inputs. Both sides go through hex() before comparing, so a mismatch prints readable digits.
 * The last test requires a count below one or an empty output span to throw std::runtime_error.
 */
#include "crypto/crypto.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pt::crypto {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes pattern(std::size_t size, std::uint8_t seed)
{
    Bytes out(size);
    for (std::size_t i = 0; i < size; ++i)
        out[i] = static_cast<std::uint8_t>(seed + i * 31);
    return out;
}

// Two lowercase digits per byte, high half first: 0xA5 gives "a5" and 0x07 gives "07".
std::string hex(const Bytes& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// The output length is the vector's size, since the function fills the whole span.
Bytes ours(const Bytes& password, const Bytes& salt, int iterations, std::size_t length)
{
    Bytes key(length);
    pbkdf2HmacSha512(password, salt, iterations, key);
    return key;
}

// PKCS5_PBKDF2_HMAC returns 1 on success; the sizes are cast to the int its parameters take.
Bytes reference(const Bytes& password, const Bytes& salt, int iterations, std::size_t length)
{
    Bytes key(length);
    EXPECT_EQ(PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(password.data()),
                                static_cast<int>(password.size()), salt.data(), static_cast<int>(salt.size()),
                                iterations, EVP_sha512(), static_cast<int>(length), key.data()),
              1);
    return key;
}

struct Derivation {
    const char* name;
    Bytes password;
    Bytes salt;
    int iterations;
    std::size_t length;
};

TEST(Pbkdf2HmacSha512, MatchesOpenSslsReference)
{
    // Edges covered: 256000 iterations at 32 and 64 bytes of output, an empty passphrase,
    // passphrases of 128 and 129 bytes around the HMAC block, a 1000-byte passphrase, a 300-byte
    // salt, and outputs of 1, 65 and 192 bytes around the 64-byte output block.
    const std::vector<Derivation> table = {
        {"the database's key", bytesOf("bench passphrase"), pattern(16, 0x40), 256000, 32},
        {"a 64-byte key at the database's count", bytesOf("bench passphrase"), pattern(16, 0x40), 256000, 64},
        {"the page HMAC key: two iterations", pattern(32, 0x11), pattern(16, 0x40 ^ 0x3a), 2, 32},
        {"one iteration", bytesOf("secret"), pattern(16, 1), 1, 32},
        {"empty passphrase", Bytes{}, pattern(16, 2), 1000, 32},
        {"passphrase of one block", pattern(128, 3), pattern(16, 3), 100, 64},
        {"passphrase a byte over a block: hashed first", pattern(129, 4), pattern(16, 4), 100, 64},
        {"long passphrase", pattern(1000, 5), pattern(16, 5), 10, 32},
        {"quote in the passphrase", bytesOf("it's"), pattern(16, 6), 1000, 32},
        {"long salt", bytesOf("secret"), pattern(300, 7), 10, 32},
        {"one byte of key", bytesOf("secret"), pattern(16, 8), 10, 1},
        {"a byte past one block of output", bytesOf("secret"), pattern(16, 9), 10, 65},
        {"three blocks of output", bytesOf("secret"), pattern(16, 10), 10, 192},
    };
    for (const Derivation& d : table)
        EXPECT_EQ(hex(ours(d.password, d.salt, d.iterations, d.length)),
                  hex(reference(d.password, d.salt, d.iterations, d.length)))
            << d.name;
}

// key holds the expected output as lowercase hex, as hex() writes it.
struct KnownAnswer {
    std::string password;
    std::string salt;
    int iterations;
    std::size_t length;
    const char* key;
};

// The inputs of RFC 6070 with SHA-512 in place of SHA-1.
TEST(Pbkdf2HmacSha512, GivesThePublishedVectors)
{
    // The last row builds its strings with explicit lengths, 9 and 5, so the embedded NULs stay
    // part of the passphrase and salt instead of ending them.
    const std::vector<KnownAnswer> table = {
        {"password", "salt", 1, 64,
         "867f70cf1ade02cff3752599a3a53dc4af34c7a669815ae5d513554e1c8cf252"
         "c02d470a285a0501bad999bfe943c08f050235d7d68b1da55e63f73b60a57fce"},
        {"password", "salt", 2, 64,
         "e1d9c16aa681708a45f5c7c4e215ceb66e011a2e9f0040713f18aefdb866d53c"
         "f76cab2868a39b9f7840edce4fef5a82be67335c77a6068e04112754f27ccf4e"},
        {"password", "salt", 4096, 64,
         "d197b1b33db0143e018b12f3d1d1479e6cdebdcc97c5c0f87f6902e072f457b5"
         "143f30602641b3d55cd335988cb36b84376060ecd532e039b742a239434af2d5"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 64,
         "8c0511f4c6e597c6ac6315d8f0362e225f3c501495ba23b868c005174dc4ee71"
         "115b59f9e60cd9532fa33e0f75aefe30225c583a186cd82bd4daea9724a3d3b8"},
        {std::string("pass\0word", 9), std::string("sa\0lt", 5), 4096, 16,
         "9d9e9c4cd21fe4be24d5b8244c759665"},
    };
    // bytesOf copies every byte of the std::string, NULs included; the failure message prints the
    // passphrase and count to name the row.
    for (const KnownAnswer& k : table)
        EXPECT_EQ(hex(ours(bytesOf(k.password), bytesOf(k.salt), k.iterations, k.length)), k.key)
            << k.password << " / " << k.iterations;
}

// Iteration counts of 0 and -1 are refused, and so is an empty output span even with a valid count
// of 1.
TEST(Pbkdf2HmacSha512, RefusesNoIterationsAndAnEmptyKey)
{
    Bytes key(32);
    const Bytes password = bytesOf("secret"), salt = pattern(16, 1);
    EXPECT_THROW(pbkdf2HmacSha512(password, salt, 0, key), std::runtime_error);
    EXPECT_THROW(pbkdf2HmacSha512(password, salt, -1, key), std::runtime_error);
    EXPECT_THROW(pbkdf2HmacSha512(password, salt, 1, std::span<std::uint8_t>{}), std::runtime_error);
}

}  // namespace
}  // namespace pt::crypto
