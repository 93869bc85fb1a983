/*
 * Stores records of unsigned values as 7-bit variable-length bytes in blocks of up to kBlockSize
 * bytes. A Reader reads them back in order by walking the blocks from a saved Position. append
 * opens a new block whenever the record's worst-case size would overflow the current one, so a
 * value never has to be joined across blocks.
 */
#include "engine/export/xlsx/record_stream.h"

#include "base/errors.h"
#include "base/varint.h"

namespace pt::engine::xlsx {

namespace {
constexpr std::size_t kMaxValueBytes = 10;  // 64 bits in groups of 7
}

RecordStream::Position RecordStream::end() const
{
    if (blocks_.empty())
        return {};
    return {blocks_.size() - 1, blocks_.back().size()};
}

void RecordStream::append(std::initializer_list<std::uint64_t> values)
{
    const std::size_t most = values.size() * kMaxValueBytes;
    // The worst case bounds the record: seven values may take up to 70 bytes. The current block is
    // left short rather than split.
    if (blocks_.empty() || blocks_.back().size() + most > kBlockSize) {
        blocks_.emplace_back().reserve(kBlockSize);
    }
    std::string& block = blocks_.back();
    for (std::uint64_t v : values)
        appendVarint(block, v);
}

std::uint64_t RecordStream::Reader::next()
{
    // Blocks already read to their end are skipped before decoding, as are blocks left empty.
    while (at_.block < stream_.blocks_.size() && at_.offset == stream_.blocks_[at_.block].size()) {
        ++at_.block;
        at_.offset = 0;
    }
    if (at_.block >= stream_.blocks_.size())
        throw Exception("Cannot build the workbook: read past the item records");
    const std::string& block = stream_.blocks_[at_.block];
    std::uint64_t value = 0;
    // The low 7 bits come first, and a set high bit means another byte follows. The bytes 0x96
    // 0x01 give 0x16 | 1 << 7 = 150.
    for (int shift = 0; at_.offset < block.size(); shift += 7) {
        const auto byte = static_cast<unsigned char>(block[at_.offset++]);
        value |= std::uint64_t(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            return value;
    }
    // The block ended while the last byte still had its continuation bit set.
    throw Exception("Cannot build the workbook: broken item record");
}

}  // namespace pt::engine::xlsx
