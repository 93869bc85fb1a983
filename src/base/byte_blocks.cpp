/*
 * Append copies bytes into blocks capped at kBlockSize, adopt moves a whole string in as a closed
 * block, and joined concatenates every block in order.
 */
#include "base/byte_blocks.h"

#include <algorithm>

namespace pt {

void ByteBlocks::append(std::string_view bytes)
{
    size_ += bytes.size();
    while (!bytes.empty()) {
        // An adopted block may be of any size, so append never writes into it and opens a new
        // block instead.
        if (!lastIsOpen_ || blocks_.back().size() == kBlockSize) {
            blocks_.emplace_back().reserve(kBlockSize);
            lastIsOpen_ = true;
        }
        std::string& last = blocks_.back();
        const std::size_t n = std::min(bytes.size(), kBlockSize - last.size());
        last.append(bytes.substr(0, n));
        bytes.remove_prefix(n);
    }
}

void ByteBlocks::adopt(std::string block)
{
    if (block.empty())
        return;
    size_ += block.size();
    blocks_.push_back(std::move(block));
    lastIsOpen_ = false;
}

std::string ByteBlocks::joined() const
{
    std::string out;
    out.reserve(size_);
    for (const std::string& block : blocks_)
        out += block;
    return out;
}

}  // namespace pt
