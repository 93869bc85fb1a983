#pragma once
// Bytes held as a sequence of blocks, read one after another. An output of many megabytes
// grows by adding blocks and never moves what it already holds, so building it needs no
// more memory than its bytes (a contiguous buffer doubles and copies as it grows).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pt {

class ByteBlocks {
public:
    ByteBlocks() = default;
    // A finished piece of bytes becomes the first block, without a copy.
    explicit ByteBlocks(std::string bytes) { adopt(std::move(bytes)); }

    // Copies `bytes` to the end, filling the last block up to kBlockSize first.
    void append(std::string_view bytes);
    // Puts a finished piece at the end as a block of its own, without a copy.
    void adopt(std::string block);

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const std::vector<std::string>& blocks() const { return blocks_; }

    // Every byte in one string.
    std::string joined() const;

    static constexpr std::size_t kBlockSize = 1 << 20;

private:
    std::vector<std::string> blocks_;
    std::size_t size_ = 0;
    bool lastIsOpen_ = false;  // the last block was started by append and may take more
};

}  // namespace pt
