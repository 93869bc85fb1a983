// The CNG backend (the Windows program's) against CNG's own PBKDF2 and HMAC, which it
// replaces for speed: same bytes for every shape of key, salt and message.
#ifdef _WIN32

#include "crypto/crypto.h"

#include <windows.h>
#include <bcrypt.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pt::crypto {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Same bytes as the other tests' pattern: seed, seed + 31, seed + 62, wrapping modulo 256.
Bytes pattern(std::size_t size, std::uint8_t seed)
{
    Bytes out(size);
    for (std::size_t i = 0; i < size; ++i)
        out[i] = static_cast<std::uint8_t>(seed + i * 31);
    return out;
}

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// CNG's HMAC-SHA512 provider, as the program used it before.
class CngHmacProvider {
public:
    // The HMAC flag makes this one SHA-512 handle usable both as the PBKDF2 PRF in derive() and
    // for keyed hashes in mac(); EXPECT rather than ASSERT because a constructor cannot return
    // early.
    CngHmacProvider()
    {
        EXPECT_TRUE(BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&handle_, BCRYPT_SHA512_ALGORITHM, nullptr,
                                                               BCRYPT_ALG_HANDLE_HMAC_FLAG)));
    }
    ~CngHmacProvider() { BCryptCloseAlgorithmProvider(handle_, 0); }
    // Copying is deleted so the provider handle has one owner and is closed once.
    CngHmacProvider(const CngHmacProvider&) = delete;
    CngHmacProvider& operator=(const CngHmacProvider&) = delete;

    // Fills exactly length bytes; the const_casts only fit the API's non-const pointer parameters.
    Bytes derive(const Bytes& password, const Bytes& salt, int iterations, std::size_t length) const
    {
        Bytes key(length);
        EXPECT_TRUE(BCRYPT_SUCCESS(BCryptDeriveKeyPBKDF2(
            handle_, const_cast<PUCHAR>(password.data()), static_cast<ULONG>(password.size()),
            const_cast<PUCHAR>(salt.data()), static_cast<ULONG>(salt.size()),
            static_cast<ULONGLONG>(iterations), key.data(), static_cast<ULONG>(key.size()), 0)));
        return key;
    }

    Bytes mac(const Bytes& key, const Bytes& message) const
    {
        // The whole SHA-512 output, kSha512Size bytes, is asked for from BCryptFinishHash.
        Bytes mac(kSha512Size);
        BCRYPT_HASH_HANDLE hash = nullptr;
        EXPECT_TRUE(BCRYPT_SUCCESS(BCryptCreateHash(
            handle_, &hash, nullptr, 0, const_cast<PUCHAR>(key.data()), static_cast<ULONG>(key.size()), 0)));
        EXPECT_TRUE(BCRYPT_SUCCESS(
            BCryptHashData(hash, const_cast<PUCHAR>(message.data()), static_cast<ULONG>(message.size()), 0)));
        EXPECT_TRUE(BCRYPT_SUCCESS(BCryptFinishHash(hash, mac.data(), static_cast<ULONG>(mac.size()), 0)));
        // The hash object is destroyed after finishing, so each call starts from the key alone.
        BCryptDestroyHash(hash);
        return mac;
    }

private:
    BCRYPT_ALG_HANDLE handle_ = nullptr;
};

struct Derivation {
    const char* name;
    Bytes password;
    Bytes salt;
    int iterations;
    std::size_t length;
};

TEST(CngBackend, Pbkdf2MatchesCngsOwn)
{
    const CngHmacProvider cng;
    // The rows sit on the edges that matter: counts of 1, 2, 100 and 256000; passphrases of 128
    // and 129 bytes around SHA-512's 128-byte block, past which HMAC hashes the key first; and
    // outputs of 1, 65 and 192 bytes around its 64-byte output, 65 needing a second block and 192
    // exactly three.
    const std::vector<Derivation> table = {
        {"a 64-byte key at the database's count", bytesOf("bench passphrase"), pattern(16, 0x40), 256000, 64},
        {"the page HMAC key: two iterations", pattern(32, 0x11), pattern(16, 0x40 ^ 0x3a), 2, 32},
        {"one iteration", bytesOf("secret"), pattern(16, 1), 1, 32},
        {"passphrase of one block", pattern(128, 3), pattern(16, 3), 100, 64},
        {"passphrase a byte over a block: hashed first", pattern(129, 4), pattern(16, 4), 100, 64},
        {"long salt", bytesOf("secret"), pattern(300, 7), 10, 32},
        {"one byte of key", bytesOf("secret"), pattern(16, 8), 10, 1},
        {"a byte past one block of output", bytesOf("secret"), pattern(16, 9), 10, 65},
        {"three blocks of output", bytesOf("secret"), pattern(16, 10), 10, 192},
    };
    for (const Derivation& d : table) {
        // Sized to d.length because pbkdf2HmacSha512 fills the span it is given.
        Bytes ours(d.length);
        pbkdf2HmacSha512(d.password, d.salt, d.iterations, ours);
        EXPECT_EQ(ours, cng.derive(d.password, d.salt, d.iterations, d.length)) << d.name;
    }
}

struct MacCase {
    const char* name;
    Bytes key;
    std::size_t messageSize;
    std::size_t split;  // where the message is cut into its two parts
};

TEST(CngBackend, HmacMatchesCngsOwnAndKeepsItsKey)
{
    const CngHmacProvider cng;
    // The first row signs a 4036-byte message cut at 4032, leaving 4 bytes for the second part;
    // splits of 0 and 100 on a 100-byte message leave one part empty.
    const std::vector<MacCase> table = {
        {"a page's HMAC: ciphertext and IV, then the page number", pattern(32, 1), 4096 - 64 + 4, 4096 - 64},
        {"key of one block", pattern(128, 3), 100, 0},
        {"key a byte over a block: hashed first", pattern(129, 4), 100, 100},
        {"long key", pattern(500, 5), 300, 1},
        {"empty message", pattern(32, 6), 0, 0},
    };
    for (const MacCase& c : table) {
        const Bytes message = pattern(c.messageSize, 9);
        // One prepared key per row, signed with twice below.
        const HmacSha512 hmac(c.key);
        for (int round = 0; round < 2; ++round) {  // the prepared key is not used up by a message
            std::array<std::uint8_t, kSha512Size> mac{};
            // The two spans are the first c.split bytes and the rest; together they are the whole
            // message that CNG hashes in one call.
            hmac.sign({message.data(), c.split}, {message.data() + c.split, message.size() - c.split}, mac);
            EXPECT_EQ(Bytes(mac.begin(), mac.end()), cng.mac(c.key, message))
                << c.name << ", round " << round;
        }
    }
}

}  // namespace
}  // namespace pt::crypto

#endif
