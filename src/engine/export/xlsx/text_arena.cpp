/*
 * Copies each text into the open block, starting a new block when the rest can't hold it; a text
 * over a quarter block gets an exact-size block of its own.
 */
#include "engine/export/xlsx/text_arena.h"

#include <cstring>

namespace pt::engine::xlsx {

std::string_view TextArena::add(std::string_view text)
{
    if (text.empty())
        return {};
    if (text.size() > kBlockSize / 4) {
        // a long text gets a block of its own, before the open one
        auto own = std::make_unique<char[]>(text.size());
        std::memcpy(own.get(), text.data(), text.size());
        const std::string_view view(own.get(), text.size());
        // Kept before the last block so back() stays the open one; with no blocks yet it goes at
        // the end, and used_ still reads full.
        blocks_.insert(blocks_.empty() ? blocks_.end() : blocks_.end() - 1, std::move(own));
        return view;
    }
    if (kBlockSize - used_ < text.size()) {
        blocks_.push_back(std::make_unique<char[]>(kBlockSize));
        used_ = 0;
    }
    char* at = blocks_.back().get() + used_;
    std::memcpy(at, text.data(), text.size());
    used_ += text.size();
    return {at, text.size()};
}

}  // namespace pt::engine::xlsx
