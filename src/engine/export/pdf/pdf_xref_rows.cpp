/*
 * Keeps the rows of a cross-reference stream compressed from the moment they are added, and
 * rewrites them at the end. add packs each row into eight big-endian bytes and, every 64 KiB,
 * hands the pending bytes to a level 1 Deflater. finish closes that stream, reads it back through
 * an Inflater and swaps in patched rows. It then applies the PNG Up predictor and deflates the
 * result at the requested level. patch only records a replacement, so it can be called at any
 * point before finish.
 */
#include "engine/export/pdf/pdf_xref_rows.h"

#include <zlib.h>

#include <stdexcept>

namespace pt::engine::pdf {

namespace {

// Serves both as the spill threshold for pending rows and as the size of each inflated piece: 8192
// rows of 8 bytes.
constexpr std::size_t kChunk = 64 * 1024;
// The fastest zlib level, used for the spilled copy, which is only ever inflated again in finish.
constexpr int kSpillLevel = 1;

void check(int rc)
{
    // Z_BUF_ERROR only means zlib could make no progress, for example when called with no input
    // and no pending output, so it is not treated as a failure.
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
        throw std::runtime_error("zlib failed on a cross-reference stream");
}

}  // namespace

// A zlib stream fed piece by piece; its output collects in a string.
class CrossReferenceRows::Deflater {
public:
    explicit Deflater(int level) { check(deflateInit(&z_, level)); }
    ~Deflater() { deflateEnd(&z_); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    void write(std::string& input, bool last)
    {
        z_.next_in = reinterpret_cast<Bytef*>(input.data());
        z_.avail_in = static_cast<uInt>(input.size());
        char buffer[16 * 1024];
        int rc = Z_OK;
        do {
            z_.next_out = reinterpret_cast<Bytef*>(buffer);
            z_.avail_out = sizeof buffer;
            // Without last, the loop repeats while the 16 KiB buffer comes back full, since zlib
            // may then hold more output; with last, it repeats until Z_FINISH reports the stream
            // end.
            rc = deflate(&z_, last ? Z_FINISH : Z_NO_FLUSH);
            check(rc);
            out_.append(buffer, sizeof buffer - z_.avail_out);
        } while (last ? rc != Z_STREAM_END : z_.avail_out == 0);
        // zlib has taken all of the input by now, so clearing the caller's string (pending_ or the
        // predicted bytes) empties it for the next rows.
        input.clear();
    }
    std::string take() { return std::move(out_); }

private:
    z_stream z_{};
    std::string out_;
};

namespace {

// Reads a zlib stream back chunk by chunk.
class Inflater {
public:
    explicit Inflater(const std::string& data)
    {
        check(inflateInit(&z_));
        // inflate only reads through next_in; the cast satisfies zlib's non-const pointer type.
        z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        z_.avail_in = static_cast<uInt>(data.size());
    }
    ~Inflater() { inflateEnd(&z_); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // The next piece of the data; empty at its end.
    std::string next()
    {
        std::string out(kChunk, '\0');
        z_.next_out = reinterpret_cast<Bytef*>(out.data());
        z_.avail_out = static_cast<uInt>(out.size());
        // After the stream end, inflate is not called again and every call returns an empty piece,
        // which ends the loop in finish.
        if (!done_) {
            const int rc = inflate(&z_, Z_NO_FLUSH);
            check(rc);
            done_ = rc == Z_STREAM_END;
        }
        out.resize(out.size() - z_.avail_out);
        return out;
    }

private:
    z_stream z_{};
    bool done_ = false;
};

}  // namespace

CrossReferenceRows::CrossReferenceRows() : spill_(std::make_unique<Deflater>(kSpillLevel)) {}

CrossReferenceRows::~CrossReferenceRows() = default;

CrossReferenceRows::Row CrossReferenceRows::row(int type, std::uint64_t field2, std::uint32_t field3)
{
    // field2 must fit in kOffsetWidth bytes: 5 bytes hold values below 2^40.
    if (field2 >> (8 * kOffsetWidth))
        throw std::length_error("PDF output too large for its cross-reference stream");
    Row r(kColumns, '\0');
    // Fields are written big-endian. Example: type 1, offset 0x0102030405 and field3 0 give the
    // bytes 01 01 02 03 04 05 00 00. Only field3's low 16 bits are kept.
    r[0] = static_cast<char>(type);
    for (int i = 0; i < kOffsetWidth; ++i)
        r[static_cast<std::size_t>(1 + i)] =
            static_cast<char>((field2 >> (8 * (kOffsetWidth - 1 - i))) & 0xFF);
    r[1 + kOffsetWidth] = static_cast<char>((field3 >> 8) & 0xFF);
    r[2 + kOffsetWidth] = static_cast<char>(field3 & 0xFF);
    return r;
}

void CrossReferenceRows::add(int type, std::uint64_t field2, std::uint32_t field3)
{
    pending_ += row(type, field2, field3);
    ++count_;
    if (pending_.size() >= kChunk)
        spill_->write(pending_, false);
}

void CrossReferenceRows::patch(std::uint64_t index, int type, std::uint64_t field2, std::uint32_t field3)
{
    // A later patch of the same index replaces an earlier one.
    patches_[index] = row(type, field2, field3);
}

std::string CrossReferenceRows::finish(int level)
{
    // Finishing the spill stream flushes the last pending rows into it.
    spill_->write(pending_, true);
    const std::string spilled = spill_->take();
    Inflater rows(spilled);
    Deflater out(level);
    std::string predicted, carry;
    Row previous(kColumns, '\0');
    std::uint64_t index = 0;
    for (std::string piece = rows.next(); !piece.empty(); piece = rows.next()) {
        // carry holds a row that is split across two inflated pieces until its remaining bytes
        // arrive.
        carry += piece;
        std::size_t at = 0;
        for (; at + kColumns <= carry.size(); at += kColumns, ++index) {
            Row current = carry.substr(at, kColumns);
            if (auto p = patches_.find(index); p != patches_.end())
                current = p->second;
            // Each row is written as filter byte 2 (Up), then its bytes minus the previous row's,
            // modulo 256; the first row is compared with zeros. Example: previous 01 00 00 00 10
            // 00 00 00 and current 01 00 00 00 20 00 00 00 give 02 00 00 00 00 10 00 00 00.
            predicted += '\x02';
            for (std::size_t i = 0; i < kColumns; ++i)
                predicted += static_cast<char>(static_cast<unsigned char>(current[i]) -
                                               static_cast<unsigned char>(previous[i]));
            // The patched row becomes the base for the next row, matching what a reader
            // reconstructs.
            previous = std::move(current);
        }
        carry.erase(0, at);
        if (predicted.size() >= kChunk)
            out.write(predicted, false);
    }
    // Every row added must come back whole: the number of rows read must equal the number added,
    // and no partial row may remain.
    if (index != count_ || !carry.empty())
        throw std::logic_error("PDF cross-reference rows lost");
    out.write(predicted, true);
    return out.take();
}

}  // namespace pt::engine::pdf
