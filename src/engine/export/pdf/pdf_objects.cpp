/*
 * Writes the PDF body and its cross-reference stream. Free helpers format numbers, strings and
 * names in PDF syntax and deflate data. ObjectTable hands out object numbers. Stream objects are
 * appended straight to the output, other bodies are packed into compressed object streams in
 * batches, and deferred bodies wait in one tail object stream that finish writes. A window of
 * entries records where each open number ended up; rows leave it in number order once the lowest
 * one is known. Every body also feeds a SHA-256 whose first 16 bytes digest returns. finish
 * requires every allocated object to be set, and it returns the whole file.
 */
#include "engine/export/pdf/pdf_objects.h"

#include "base/encoding.h"
#include "crypto/crypto.h"
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace pt::engine::pdf {

// Plain decimal text with at most `decimals` places, trailing zeros trimmed, the zero before the
// point dropped, and NaN or infinity written as 0. Example: 0.5 with 3 decimals becomes "0.500",
// then ".5"; -0.0001 with 2 decimals becomes "-0.00", trims to "-0" and is written as "0".
void appendNum(std::string& out, double value, int decimals)
{
    if (!std::isfinite(value))
        value = 0;
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    // A magnitude too long for the buffer is written as 0.
    if (ec != std::errc()) {
        out += '0';
        return;
    }
    std::string_view s(buf, static_cast<std::size_t>(end - buf));
    // Trimming happens only when a point is present, so "100" keeps its zeros.
    if (s.find('.') != std::string_view::npos) {
        while (s.back() == '0')
            s.remove_suffix(1);
        if (s.back() == '.')
            s.remove_suffix(1);
    }
    bool negative = s.front() == '-';
    std::string_view digits = negative ? s.substr(1) : s;
    if (digits == "0") {
        out += '0';
        return;
    }
    if (digits.size() > 1 && digits[0] == '0' && digits[1] == '.')
        digits.remove_prefix(1);
    if (negative)
        out += '-';
    out += digits;
}

std::string num(double value, int decimals)
{
    std::string out;
    appendNum(out, value, decimals);
    return out;
}

std::string ref(int objectNumber) { return std::to_string(objectNumber) + " 0 R"; }

void appendInteger(std::string& out, std::uint64_t value)
{
    // Writes digits without building a temporary string; 24 bytes hold any 64-bit value.
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, end);
}

void appendRef(std::string& out, int objectNumber)
{
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, objectNumber);
    out.append(buf, end);
    out += " 0 R";
}

// Only parentheses, backslash, CR and LF are escaped; every other byte, including non-ASCII,
// passes through raw.
std::string literalString(std::string_view bytes)
{
    std::string out = "(";
    for (char c : bytes) {
        switch (c) {
        case '(': out += "\\("; break;
        case ')': out += "\\)"; break;
        case '\\': out += "\\\\"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        default: out += c;
        }
    }
    out += ')';
    return out;
}

std::string hexString(std::string_view bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out = "<";
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    out += '>';
    return out;
}

// Bytes outside 0x20-0x7E force the UTF-16BE form with the FE FF byte order mark, since a literal
// string would not be read as UTF-8.
std::string textString(std::string_view utf8)
{
    bool plain = true;
    for (unsigned char c : utf8)
        if (c < 0x20 || c > 0x7E)
            plain = false;
    if (plain)
        return literalString(utf8);
    return hexString("\xFE\xFF" + utf16BeBytes(utf8ToUtf16(utf8)));
}

// Delimiters, '#', and bytes outside 0x21-0x7E become #XX. Example: "A B" gives "/A#20B".
std::string name(std::string_view plain)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out = "/";
    for (unsigned char c : plain) {
        bool regular = c > 0x20 && c < 0x7F &&
                       std::string_view("()<>[]{}/%#").find(static_cast<char>(c)) == std::string_view::npos;
        if (regular) {
            out += static_cast<char>(c);
        } else {
            out += '#';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

// Code points from 0x10000 become surrogate pairs. Example: U+1F600 minus 0x10000 is 0xF600, which
// gives 0xD83D (0xD800 + 0x3D) and 0xDE00 (0xDC00 + 0x200).
std::u16string utf8ToUtf16(std::string_view s)
{
    std::u16string out;
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp = nextCodePoint(s, i);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string utf16BeBytes(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size() * 2);
    for (char16_t u : text) {
        out += static_cast<char>(u >> 8);
        out += static_cast<char>(u & 0xFF);
    }
    return out;
}

// One-shot compression: the output is sized to compressBound, then shrunk to the bytes actually
// written; any zlib error throws.
void deflateInto(std::string& out, std::string_view data, int level)
{
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    out.resize(size);
    int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                       reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()), level);
    if (rc != Z_OK)
        throw std::runtime_error("zlib compression failed");
    out.resize(size);
}

// Owns the z_stream so that deflateEnd runs when the Compressor is destroyed.
struct Compressor::Stream {
    z_stream z{};
    ~Stream() { deflateEnd(&z); }
};

namespace {

constexpr int kFastLevel = 4;

// Fast packing replaces the caller's level with kFastLevel and uses Z_FILTERED; Tight uses the
// constructor's level and the default strategy.
int levelOf(int tightLevel, Packing packing) { return packing == Packing::Fast ? kFastLevel : tightLevel; }

int strategyOf(Packing packing) { return packing == Packing::Fast ? Z_FILTERED : Z_DEFAULT_STRATEGY; }

}  // namespace

Compressor::Compressor(int level, Packing packing)
    : zlib_(std::make_unique<Stream>()), level_(level), packing_(packing)
{
    if (deflateInit2(&zlib_->z, levelOf(level, packing), Z_DEFLATED, MAX_WBITS, 8, strategyOf(packing)) !=
        Z_OK)
        throw std::runtime_error("zlib compression failed");
}

Compressor::~Compressor() = default;

// One stream serves every call. It is reset first, and its parameters change only when packing
// differs from the previous call. All input is then compressed with a single Z_FINISH into a
// deflateBound-sized buffer, so anything other than Z_STREAM_END throws.
void Compressor::deflate(std::string& out, std::string_view data, Packing packing)
{
    z_stream& z = zlib_->z;
    if (deflateReset(&z) != Z_OK)
        throw std::runtime_error("zlib compression failed");
    if (packing != packing_) {
        // Right after a reset no input is pending, so the settings change takes no output.
        if (deflateParams(&z, levelOf(level_, packing), strategyOf(packing)) != Z_OK)
            throw std::runtime_error("zlib compression failed");
        packing_ = packing;
    }
    out.resize(deflateBound(&z, static_cast<uLong>(data.size())));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    if (::deflate(&z, Z_FINISH) != Z_STREAM_END)
        throw std::runtime_error("zlib compression failed");
    out.resize(out.size() - z.avail_out);
}

void Compressor::deflate(std::string& out, std::string_view data) { deflate(out, data, packing_); }

std::string deflate(std::string_view data, int level)
{
    std::string out;
    deflateInto(out, data, level);
    return out;
}

struct ObjectTable::Hash {
    crypto::Sha256 sha;
    bool finished = false;
};

// The header goes into the output first, so every offset taken from out_.size() already includes
// it.
ObjectTable::ObjectTable(std::string_view header)
    : rows_(std::make_unique<CrossReferenceRows>()), hash_(std::make_unique<Hash>())
{
    out_.append(header);
    // Object 0 heads the list of free objects.
    rows_->add(0, 0, 65535);
}

ObjectTable::~ObjectTable() = default;

// Numbers rise from 1. Each new number gets an unknown window entry and counts as unset until it
// is placed.
int ObjectTable::allocate()
{
    window_.emplace_back();
    ++unset_;
    return ++count_;
}

// The first deferred object also allocates the tail stream. The tail's row is a type-1 placeholder
// at offset 0, and it is not counted as unset because finish writes it. Each deferred row points
// into the tail at that object's index in deferred_.
int ObjectTable::allocateDeferred()
{
    if (tailNumber_ == 0) {
        // Its offset is known only at the end: a placeholder row now, patched then.
        tailNumber_ = allocate();
        --unset_;
        entry(tailNumber_) = {true, 1, 0, 0};
    }
    const int number = allocate();
    entry(number) = {true, 2, static_cast<std::uint64_t>(tailNumber_),
                     static_cast<std::uint32_t>(deferred_.size())};
    deferred_.push_back({number, false, {}});
    return number;
}

// Only numbers still in the window can change; once a row has moved into rows_ it is final, and
// asking for it throws.
ObjectTable::Entry& ObjectTable::entry(int objectNumber)
{
    if (objectNumber < firstInWindow_ || objectNumber > count_)
        throw std::logic_error("PDF object " + std::to_string(objectNumber) + " is not open");
    return window_[static_cast<std::size_t>(objectNumber - firstInWindow_)];
}

void ObjectTable::place(int objectNumber, Entry where)
{
    Entry& e = entry(objectNumber);
    if (e.known)
        throw std::logic_error("PDF object " + std::to_string(objectNumber) + " was written twice");
    e = where;
    e.known = true;
    --unset_;
    writeKnownRows();
}

// Rows are added in number order, so they leave only from the front. Example: with 5 still open
// and 6 and 7 known, nothing leaves until 5 is placed, and then all three go.
void ObjectTable::writeKnownRows()
{
    while (!window_.empty() && window_.front().known) {
        const Entry& e = window_.front();
        rows_->add(e.type, e.field2, e.field3);
        window_.pop_front();
        ++firstInWindow_;
    }
}

void ObjectTable::hashBody(std::string_view part)
{
    if (!hash_->finished)
        hash_->sha.update(part);
}

ObjectTable::Deferred* ObjectTable::findDeferred(int objectNumber)
{
    for (Deferred& d : deferred_)
        if (d.number == objectNumber)
            return &d;
    return nullptr;
}

// A deferred body is only held and hashed until finish. Any other body joins the current batch,
// whose own number is allocated when it takes its first body; the batch is written once it holds
// kObjectsPerStream objects.
void ObjectTable::set(int objectNumber, std::string_view body)
{
    if (Deferred* d = findDeferred(objectNumber)) {
        if (d->isSet)
            throw std::logic_error("PDF object " + std::to_string(objectNumber) + " was written twice");
        hashBody(body);
        d->body = body;
        d->isSet = true;
        --unset_;
        return;
    }
    if (entry(objectNumber).known)
        throw std::logic_error("PDF object " + std::to_string(objectNumber) + " was written twice");
    if (batchNumber_ == 0) {
        batchNumber_ = allocate();
        --unset_;  // written by flushBatch, not by a caller's set
    }
    hashBody(body);
    // Each header pair is "number offset", with the offset counted from the start of the bodies,
    // where /First points.
    appendInteger(batchOffsets_, static_cast<std::uint64_t>(objectNumber));
    batchOffsets_ += ' ';
    appendInteger(batchOffsets_, batchObjects_.size());
    batchOffsets_ += ' ';
    batchObjects_ += body;
    batchObjects_ += '\n';
    // A type-2 row: the object sits inside stream batchNumber_ at index batchCount_.
    place(objectNumber,
          {true, 2, static_cast<std::uint64_t>(batchNumber_), static_cast<std::uint32_t>(batchCount_++)});
    if (batchCount_ == kObjectsPerStream)
        flushBatch();
}

// Appends a complete indirect stream object and returns its byte offset for the row; /Length is
// the size of the data as given.
std::uint64_t ObjectTable::writeIndirect(int objectNumber, std::string_view dictionary, std::string_view data)
{
    const std::uint64_t offset = out_.size();
    std::string head = std::to_string(objectNumber) + " 0 obj\n<<";
    head += dictionary;
    head += " /Length " + std::to_string(data.size()) + ">>\nstream\n";
    out_.append(head);
    out_.append(data);
    out_.append("\nendstream\nendobj\n");
    return offset;
}

// Streams go straight into the output, so the number must be neither deferred nor already set;
// both the dictionary and the data feed the hash.
void ObjectTable::setStream(int objectNumber, std::string_view dictEntries, std::string_view data)
{
    if (findDeferred(objectNumber) || entry(objectNumber).known)
        throw std::logic_error("PDF object " + std::to_string(objectNumber) + " cannot take a stream");
    hashBody(dictEntries);
    hashBody(data);
    place(objectNumber, {true, 1, writeIndirect(objectNumber, dictEntries, data), 0});
}

void ObjectTable::setCompressedStream(int objectNumber, std::string_view dictEntries, std::string_view data,
                                      Packing packing)
{
    // packed_ is reused on every call; setStream appends it to the output before the next deflate
    // overwrites it.
    compressor_.deflate(packed_, data, packing);
    setStream(objectNumber, "/Filter /FlateDecode " + std::string(dictEntries), packed_);
}

// /First is the byte length of the header pairs, which is where the first body begins.
std::uint64_t ObjectTable::writeObjectStream(int objectNumber, std::size_t count, const std::string& offsets,
                                             const std::string& objects)
{
    // One buffer for both, reused: a stream leaves no freed block behind for the next.
    plain_.assign(offsets);
    plain_ += objects;
    compressor_.deflate(packed_, plain_, Packing::Tight);
    const std::string_view data = packed_;
    return writeIndirect(objectNumber,
                         "/Type /ObjStm /N " + std::to_string(count) + " /First " +
                             std::to_string(offsets.size()) + " /Filter /FlateDecode",
                         data);
}

void ObjectTable::flushBatch()
{
    if (batchNumber_ == 0)
        return;
    const int number = batchNumber_;
    const std::uint64_t offset = writeObjectStream(number, batchCount_, batchOffsets_, batchObjects_);
    batchNumber_ = 0;
    batchCount_ = 0;
    batchOffsets_.clear();
    batchObjects_.clear();
    ++unset_;  // place() counts it as written
    place(number, {true, 1, offset, 0});
}

// Allowed once: extra is hashed last, after which hashBody ignores further bodies. The result is
// the first 16 bytes of the SHA-256 digest.
std::string ObjectTable::digest(std::string_view extra)
{
    if (hash_->finished)
        throw std::logic_error("PDF document ID taken twice");
    hash_->sha.update(extra);
    hash_->finished = true;
    const auto md = hash_->sha.finish();
    return std::string(reinterpret_cast<const char*>(md.data()), 16);
}

// In order: check that nothing is unset, write the last batch, write the tail and patch its
// placeholder row, add the cross-reference stream's own row, and check that every number from 0 to
// count_ has exactly one row.
ByteBlocks ObjectTable::finish(std::string_view trailerExtra)
{
    // Names an unset deferred object first, else the lowest unknown window entry; the batch and
    // tail numbers are skipped because finish writes those itself.
    if (unset_ != 0) {
        int missing = 0;
        for (const Deferred& d : deferred_)
            if (!d.isSet)
                missing = d.number;
        for (std::size_t i = 0; missing == 0 && i < window_.size(); ++i) {
            const int number = firstInWindow_ + static_cast<int>(i);
            if (!window_[i].known && number != batchNumber_ && number != tailNumber_)
                missing = number;
        }
        throw std::logic_error("PDF object " + std::to_string(missing) + " was never written");
    }
    flushBatch();
    if (tailNumber_ != 0) {
        std::string offsets, objects;
        for (const Deferred& d : deferred_) {
            offsets += std::to_string(d.number) + " " + std::to_string(objects.size()) + " ";
            objects += d.body;
            objects += '\n';
        }
        rows_->patch(static_cast<std::uint64_t>(tailNumber_), 1,
                     writeObjectStream(tailNumber_, deferred_.size(), offsets, objects), 0);
        deferred_.clear();
    }

    // The cross-reference stream takes the last number and records its own offset, so /Size is
    // count_ + 1, which counts object 0.
    const int xrefNumber = ++count_;
    const std::uint64_t xrefOffset = out_.size();
    rows_->add(1, xrefOffset, 0);
    if (!window_.empty() || rows_->count() != static_cast<std::uint64_t>(count_) + 1)
        throw std::logic_error("PDF cross-reference incomplete");
    const std::string data = rows_->finish(kDeflateLevel);
    // The /W widths and the Predictor 12 (PNG Up) decode parameters must match how rows_->finish
    // lays out and encodes its rows.
    std::string dictionary = "/Type /XRef /Size " + std::to_string(count_ + 1) + " /W [1 " +
                             std::to_string(CrossReferenceRows::kOffsetWidth) + " 2] ";
    dictionary += trailerExtra;
    dictionary += " /Filter /FlateDecode /DecodeParms <</Columns " +
                  std::to_string(CrossReferenceRows::kColumns) + " /Predictor 12>>";
    out_.append(std::to_string(xrefNumber) + " 0 obj\n<<" + dictionary + " /Length " +
                std::to_string(data.size()) + ">>\nstream\n");
    out_.append(data);
    out_.append("\nendstream\nendobj\nstartxref\n" + std::to_string(xrefOffset) + "\n%%EOF\n");
    // The output buffer is moved out, which leaves the table finished.
    return std::move(out_);
}

}  // namespace pt::engine::pdf
