/*
 * Computes the two checksums SQLite keeps beside page images in WAL frames and rollback-journal
 * records, plus the 32-bit big-endian read and write helpers they share.
 */
#include "data/page_checksums.h"

namespace pt::data {

std::uint32_t readBigEndian32(const std::uint8_t* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           std::uint32_t(p[3]);
}

void writeBigEndian32(std::uint8_t* p, std::uint32_t value)
{
    p[0] = std::uint8_t(value >> 24);
    p[1] = std::uint8_t(value >> 16);
    p[2] = std::uint8_t(value >> 8);
    p[3] = std::uint8_t(value);
}

namespace {

std::uint32_t littleEndian32(const std::uint8_t* p)
{
    return (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) |
           std::uint32_t(p[0]);
}

}  // namespace

// Each 8-byte step folds two words into the running pair: from seed {0,0} with words 1 and 2, s1
// becomes 1 and s2 becomes 3. A tail shorter than 8 bytes is skipped.
WalChecksum walChecksum(bool bigEndianWords, const std::uint8_t* data, std::size_t size, WalChecksum seed)
{
    auto word = bigEndianWords ? readBigEndian32 : littleEndian32;
    std::uint32_t s1 = seed.s1;
    std::uint32_t s2 = seed.s2;
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
        s1 += word(data + i) + s2;
        s2 += word(data + i + 4) + s1;
    }
    return {s1, s2};
}

std::uint32_t journalSampleSum(const std::uint8_t* page, std::size_t pageSize)
{
    std::uint32_t sum = 0;
    // Samples every 200th byte, counting down from pageSize-200; for 4096 that is bytes 3896,
    // 3696, ... down to 96, twenty bytes in all. The i < pageSize test ends the loop once the
    // unsigned index wraps below zero, so a page under 200 bytes samples nothing.
    for (std::size_t i = pageSize - 200; i > 0 && i < pageSize; i -= 200)
        sum += page[i];
    return sum;
}

}  // namespace pt::data
