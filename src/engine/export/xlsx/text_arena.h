#pragma once
// Texts kept one after another in large blocks: a text costs its bytes and a view of
// them, without a heap allocation of its own. The views stay valid while the arena lives.

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace pt::engine::xlsx {

class TextArena {
public:
    std::string_view add(std::string_view text);

    static constexpr std::size_t kBlockSize = 1 << 20;

private:
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t used_ = kBlockSize;  // of the last block; full before the first
};

}  // namespace pt::engine::xlsx
