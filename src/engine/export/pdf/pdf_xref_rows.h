#pragma once
// The rows of a cross-reference stream, compressed as they are added. A document of a
// million objects would otherwise keep an entry per object until its end; here each row
// leaves memory once it is added, and only its deflated bytes remain. A row whose value
// is known only at the end (the object stream written last) is added as a placeholder
// and patched when finish() writes the rows out once more.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace pt::engine::pdf {

class CrossReferenceRows {
public:
    // Bytes of the second field: byte offsets and object stream numbers up to 1 TiB.
    static constexpr int kOffsetWidth = 5;
    static constexpr int kColumns = 1 + kOffsetWidth + 2;

    CrossReferenceRows();
    ~CrossReferenceRows();
    CrossReferenceRows(const CrossReferenceRows&) = delete;
    CrossReferenceRows& operator=(const CrossReferenceRows&) = delete;

    // The next row: type 0 (free), 1 (at a byte offset) or 2 (in an object stream).
    void add(int type, std::uint64_t field2, std::uint32_t field3);
    // Replaces the row added as number `index` (from 0) when the rows are finished.
    void patch(std::uint64_t index, int type, std::uint64_t field2, std::uint32_t field3);
    std::uint64_t count() const { return count_; }

    // Every row behind the PNG "Up" predictor, deflated at `level`; ends the rows.
    std::string finish(int level);

    class Deflater;

private:
    using Row = std::string;
    static Row row(int type, std::uint64_t field2, std::uint32_t field3);

    std::unique_ptr<Deflater> spill_;  // the rows as added, quickly compressed
    std::string pending_;              // rows not yet handed to the deflater
    std::map<std::uint64_t, Row> patches_;
    std::uint64_t count_ = 0;
};

}  // namespace pt::engine::pdf
