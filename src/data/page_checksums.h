#pragma once
// The checksums SQLite keeps beside page images in its WAL and rollback journal. The
// cipher recomputes them because the images on disk are ciphertext.

#include <cstddef>
#include <cstdint>

namespace pt::data {

struct WalChecksum {
    std::uint32_t s1 = 0;
    std::uint32_t s2 = 0;
    friend bool operator==(const WalChecksum&, const WalChecksum&) = default;
};

// The cumulative WAL checksum over `size` bytes (a multiple of 8), continuing `seed`.
// `bigEndianWords` is the low bit of the WAL header's magic number.
WalChecksum walChecksum(bool bigEndianWords, const std::uint8_t* data, std::size_t size, WalChecksum seed);

// The sum of sampled bytes that a rollback-journal record's checksum adds to the
// journal's nonce.
std::uint32_t journalSampleSum(const std::uint8_t* page, std::size_t pageSize);

std::uint32_t readBigEndian32(const std::uint8_t* p);
void writeBigEndian32(std::uint8_t* p, std::uint32_t value);

}  // namespace pt::data
