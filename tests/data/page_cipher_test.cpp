/*
 * Tests PageKeys page encryption: pages round-trip through encrypt and decrypt, and each write
 * takes a fresh IV. Any flipped byte, another page number, or another passphrase, salt or
 * iteration count makes decrypt fail and zero the output. Page one keeps its salt in clear,
 * outside the HMAC. Test pages come from a fixed pattern mixed with the page number, and only the
 * bytes before the reserved tail are compared, since that tail holds the IV and HMAC.
 */
#include "data/page_cipher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>

namespace pt::data {
namespace {

using Page = std::array<std::uint8_t, kPageSize>;

// Few iterations keep the tests fast; the format does not depend on the count.
constexpr int kFastIterations = 10;

// The salt bytes run 0x40, 0x41, 0x42 and so on, and are the same on every call.
Salt testSalt()
{
    Salt salt{};
    std::iota(salt.begin(), salt.end(), std::uint8_t(0x40));
    return salt;
}

// Byte i is i*7 + pgno cut to 8 bits; for example, page 2 byte 1 is 9. Page one also begins with
// the 16-byte SQLite header string, terminator included.
Page samplePage(std::uint32_t pgno)
{
    Page page{};
    for (std::size_t i = 0; i < page.size(); ++i)
        page[i] = static_cast<std::uint8_t>(i * 7 + pgno);
    if (pgno == 1)
        std::memcpy(page.data(), "SQLite format 3", 16);
    return page;
}

// Only bytes before the reserve area are compared, since that area holds the IV and HMAC rather
// than page content.
bool sameContent(const Page& a, const Page& b)
{
    const std::size_t end = kPageSize - kReserveSize;
    return std::equal(a.begin(), a.begin() + end, b.begin());
}

TEST(PageCipher, RoundTripsPagesAndKeepsThePlaintextSaltOnPageOne)
{
    const PageKeys keys("secret", testSalt(), kFastIterations);
    for (std::uint32_t pgno : {1u, 2u, 77u}) {
        const Page plain = samplePage(pgno);
        Page cipher{};
        Page back{};
        keys.encrypt(pgno, plain, cipher);
        ASSERT_TRUE(keys.decrypt(pgno, cipher, back)) << pgno;
        EXPECT_TRUE(sameContent(plain, back)) << pgno;
        // Nothing of the content shows through.
        const std::size_t start = pgno == 1 ? kSaltSize : 0;
        EXPECT_FALSE(std::equal(plain.begin() + start, plain.begin() + 64, cipher.begin() + start)) << pgno;
        if (pgno == 1) {
            const Salt salt = testSalt();
            EXPECT_TRUE(std::equal(salt.begin(), salt.end(), cipher.begin()));
            // The byte right after the salt is encrypted on disk and decrypts back to its original
            // value.
            EXPECT_EQ(back[16], plain[16]);
        }
    }
}

TEST(PageCipher, EveryWriteTakesAFreshIv)
{
    const PageKeys keys("secret", testSalt(), kFastIterations);
    const Page plain = samplePage(3);
    Page first{};
    Page second{};
    keys.encrypt(3, plain, first);
    keys.encrypt(3, plain, second);
    const std::size_t ivStart = kPageSize - kReserveSize;
    // Two encryptions of the same page differ both in their IV and in the ciphertext itself.
    EXPECT_FALSE(
        std::equal(first.begin() + ivStart, first.begin() + ivStart + kIvSize, second.begin() + ivStart));
    EXPECT_FALSE(std::equal(first.begin(), first.begin() + 32, second.begin()));
}

TEST(PageCipher, RefusesAnyChangeOtherKeysOrAnotherPageNumber)
{
    const PageKeys keys("secret", testSalt(), kFastIterations);
    const Page plain = samplePage(5);
    Page cipher{};
    keys.encrypt(5, plain, cipher);
    Page out{};

    // The flipped offsets are the first byte, one in the middle, the first reserve (IV) byte, the
    // first HMAC byte and the last byte.
    for (std::size_t offset : {std::size_t(0), std::size_t(2000), kPageSize - kReserveSize,
                               kPageSize - kHmacSize, kPageSize - 1}) {
        Page damaged = cipher;
        damaged[offset] ^= 0x01;
        EXPECT_FALSE(keys.decrypt(5, damaged, out)) << "flipped byte at " << offset;
        // A failed decrypt leaves the output all zero, not partly decrypted.
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](auto b) { return b == 0; }));
    }
    EXPECT_FALSE(keys.decrypt(6, cipher, out)) << "page moved";

    const PageKeys otherPassphrase("Secret", testSalt(), kFastIterations);
    EXPECT_FALSE(otherPassphrase.decrypt(5, cipher, out));
    Salt otherSalt = testSalt();
    // Only the last salt byte differs.
    otherSalt[15] ^= 1;
    const PageKeys otherSaltKeys("secret", otherSalt, kFastIterations);
    EXPECT_FALSE(otherSaltKeys.decrypt(5, cipher, out));
    const PageKeys otherIterations("secret", testSalt(), kFastIterations + 1);
    EXPECT_FALSE(otherIterations.decrypt(5, cipher, out));
}

TEST(PageCipher, PageOneSaltIsNotCoveredButMustMatchTheKeys)
{
    // The HMAC of page 1 starts after the salt; the salt only matters through the keys.
    const PageKeys keys("secret", testSalt(), kFastIterations);
    Page cipher{};
    keys.encrypt(1, samplePage(1), cipher);
    Page out{};
    Page changedSalt = cipher;
    // Changing a salt byte still decrypts with the same keys, because the HMAC starts after the
    // salt.
    changedSalt[0] ^= 0xff;
    EXPECT_TRUE(keys.decrypt(1, changedSalt, out));
    // Byte 16 is covered by the HMAC, so flipping it fails.
    changedSalt[16] ^= 0x01;
    EXPECT_FALSE(keys.decrypt(1, changedSalt, out));
}

// Two calls must never give the same salt.
TEST(PageCipher, RandomSaltsDiffer) { EXPECT_NE(randomSalt(), randomSalt()); }

}  // namespace
}  // namespace pt::data
