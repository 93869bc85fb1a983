#pragma once
// A package part deflated while it is written: the part's text passes through in pieces
// of any size and only its compressed bytes stay, with the size and checksum the zip
// entry needs.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace pt::engine::xlsx {

class DeflatedPart {
public:
    DeflatedPart();
    ~DeflatedPart();
    DeflatedPart(DeflatedPart&&) noexcept;
    DeflatedPart& operator=(DeflatedPart&&) noexcept;

    void append(std::string_view text);
    // Ends the stream; nothing can be appended after it.
    void finish();

    // Raw deflate data (no zlib header), complete after finish().
    const std::string& compressed() const { return compressed_; }
    std::uint64_t size() const { return size_; }
    std::uint32_t crc() const { return crc_; }
    bool finished() const { return finished_; }

private:
    struct Stream;
    std::unique_ptr<Stream> stream_;
    std::string compressed_;
    std::uint64_t size_ = 0;
    std::uint32_t crc_ = 0;
    bool finished_ = false;

    void run(std::string_view text, int flush);
};

}  // namespace pt::engine::xlsx
