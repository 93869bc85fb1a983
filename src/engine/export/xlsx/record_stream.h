#pragma once
// Small unsigned numbers kept as variable-length bytes (7 bits a byte) in large
// blocks, written once and read back in order: records of indices that mostly fit in a
// byte or two cost a few bytes each instead of their in-memory size.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace pt::engine::xlsx {

class RecordStream {
public:
    struct Position {
        std::size_t block = 0, offset = 0;
    };

    // Where the next record will start.
    Position end() const;
    // Appends one record's values; a record never straddles two blocks.
    void append(std::initializer_list<std::uint64_t> values);

    class Reader {
    public:
        Reader(const RecordStream& stream, Position at) : stream_(stream), at_(at) {}
        std::uint64_t next();

    private:
        const RecordStream& stream_;
        Position at_;
    };

    static constexpr std::size_t kBlockSize = 1 << 20;

private:
    std::vector<std::string> blocks_;
};

}  // namespace pt::engine::xlsx
