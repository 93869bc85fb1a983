/*
 * Checks crypto::HmacSha512 against OpenSSL's one-shot HMAC with SHA-512. Each row prepares a key
 * once, cuts a message in two at its split, signs the two parts and compares with OpenSSL's MAC of
 * the whole message. Signing a second time with the same object must give the same bytes, so the
 * prepared key states are reused rather than consumed. A published test case pins the output
 * independently of OpenSSL.
 */
#include "crypto/crypto.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pt::crypto {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Mac = std::array<std::uint8_t, kSha512Size>;

// Unlike the other crypto tests, the step here is 13: seed 9 gives 9, 22, 35, and so on, wrapping
// modulo 256.
Bytes pattern(std::size_t size, std::uint8_t seed)
{
    Bytes out(size);
    for (std::size_t i = 0; i < size; ++i)
        out[i] = static_cast<std::uint8_t>(seed + i * 13);
    return out;
}

// One call over the whole message with EVP_sha512, filling all 64 bytes of the result.
Mac reference(const Bytes& key, const Bytes& message)
{
    Mac mac{};
    unsigned int size = 0;
    // HMAC returns null on failure, so a failed call shows as a test failure, not a silent zero
    // MAC.
    EXPECT_NE(HMAC(EVP_sha512(), key.data(), static_cast<int>(key.size()), message.data(), message.size(),
                   mac.data(), &size),
              nullptr);
    return mac;
}

struct Case {
    const char* name;
    Bytes key;
    std::size_t messageSize;
    std::size_t split;  // where the message is cut into its two parts
};

TEST(HmacSha512, MatchesOpenSslsHmacForAnyKeyAndAnySplit)
{
    // Rows cover an empty key, keys of 128 and 129 bytes around the 128-byte block, a 4020-byte
    // message cut at 4016, an empty message, and a 384-byte message that ends on a block end, cut
    // at 128.
    const std::vector<Case> table = {
        {"a page's HMAC: ciphertext and IV, then the page number", pattern(32, 1), 4096 - 64 + 4, 4096 - 64},
        {"page one, after the salt", pattern(32, 2), 4096 - 16 - 64 + 4, 4096 - 16 - 64},
        {"empty key", Bytes{}, 100, 50},
        {"key of one block", pattern(128, 3), 100, 0},
        {"key a byte over a block: hashed first", pattern(129, 4), 100, 100},
        {"long key", pattern(500, 5), 300, 1},
        {"empty message", pattern(32, 6), 0, 0},
        {"message ending on a block", pattern(32, 7), 128 * 3, 128},
    };
    for (const Case& c : table) {
        const Bytes message = pattern(c.messageSize, 9);
        const HmacSha512 hmac(c.key);
        Mac mac{};
        hmac.sign({message.data(), c.split}, {message.data() + c.split, message.size() - c.split}, mac);
        EXPECT_EQ(mac, reference(c.key, message)) << c.name;
        // The key's states are not used up by a message.
        Mac again{};
        // Same inputs and the same const object as above.
        hmac.sign({message.data(), c.split}, {message.data() + c.split, message.size() - c.split}, again);
        EXPECT_EQ(again, mac) << c.name;
    }
}

TEST(HmacSha512, GivesRfc4231TestCaseTwo)
{
    const std::string key = "Jefe", data = "what do ya want for nothing?";
    const HmacSha512 hmac(Bytes(key.begin(), key.end()));
    Mac mac{};
    // The data is cut after its first 10 bytes, so the published answer is also reached through
    // two parts.
    hmac.sign({reinterpret_cast<const std::uint8_t*>(data.data()), 10},
              {reinterpret_cast<const std::uint8_t*>(data.data()) + 10, data.size() - 10}, mac);
    const Mac expected = {0x16, 0x4b, 0x7a, 0x7b, 0xfc, 0xf8, 0x19, 0xe2, 0xe3, 0x95, 0xfb, 0xe7, 0x3b,
                          0x56, 0xe0, 0xa3, 0x87, 0xbd, 0x64, 0x22, 0x2e, 0x83, 0x1f, 0xd6, 0x10, 0x27,
                          0x0c, 0xd7, 0xea, 0x25, 0x05, 0x54, 0x97, 0x58, 0xbf, 0x75, 0xc0, 0x5a, 0x99,
                          0x4a, 0x6d, 0x03, 0x4f, 0x65, 0xf8, 0xf0, 0xe6, 0xfd, 0xca, 0xea, 0xb1, 0xa3,
                          0x4d, 0x4a, 0x6b, 0x4b, 0x63, 0x6e, 0x07, 0x0a, 0x38, 0xbc, 0xe7, 0x37};
    EXPECT_EQ(mac, expected);
}

}  // namespace
}  // namespace pt::crypto
