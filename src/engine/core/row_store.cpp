/*
 * Packs rows of Variants into byte blocks of at least kBlockSize and decodes them on demand.
 * append() encodes a row into scratch_ with one tag byte per value and a closing end-of-row tag,
 * charges the budget for the grown total, then copies the bytes into the last block and records in
 * rows_ where the row starts. read() follows that position and decodes with Reader until the end
 * tag.
 */
#include "engine/core/row_store.h"

#include "base/varint.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace pt::engine {

namespace {

// One tag byte per value; the payload follows.
enum Tag : std::uint8_t {
    kNull,
    kFalse,
    kTrue,
    kInteger,   // zigzag varint
    kFloat,     // 8 bytes
    kCurrency,  // zigzag varint of the scaled value
    kString,    // varint length, bytes
    kDate,      // 8 bytes
    kTime,      // 8 bytes: a time of day with no date
    kBlob,      // varint length, bytes
    kEndOfRow,
};

// Zigzag maps small negatives to small unsigned numbers (0→0, -1→1, 1→2, -2→3), so their varints
// stay short.
std::uint64_t zigzag(std::int64_t v)
{
    return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}

std::int64_t unzigzag(std::uint64_t v)
{
    // The inverse: 3 gives 1 ^ -1, which is -2.
    return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
}

void putDouble(std::string& out, double v)
{
    // The double's bytes are copied in host order; Reader::real copies them back the same way.
    char bytes[sizeof v];
    std::memcpy(bytes, &v, sizeof v);
    out.append(bytes, sizeof v);
}

void putBytes(std::string& out, const std::string& bytes)
{
    appendVarint(out, bytes.size());
    out += bytes;
}

void encode(std::string& out, const Variant& value)
{
    switch (value.type()) {
    case Variant::Type::Null: out.push_back(kNull); break;
    case Variant::Type::Boolean: out.push_back(value.get<bool>() ? kTrue : kFalse); break;
    case Variant::Type::Integer:
        out.push_back(kInteger);
        appendVarint(out, zigzag(value.get<std::int64_t>()));
        break;
    case Variant::Type::Float:
        out.push_back(kFloat);
        putDouble(out, value.get<double>());
        break;
    case Variant::Type::Currency:
        out.push_back(kCurrency);
        appendVarint(out, zigzag(value.get<Currency>().scaled));
        break;
    case Variant::Type::String:
        out.push_back(kString);
        putBytes(out, value.get<std::string>());
        break;
    case Variant::Type::DateTime: {
        const DateTime& d = value.get<DateTime>();
        // The time-of-day mark travels in the tag, so only the days are stored.
        out.push_back(d.timeOfDay ? kTime : kDate);
        putDouble(out, d.days);
        break;
    }
    case Variant::Type::Blob:
        out.push_back(kBlob);
        putBytes(out, value.get<Blob>().bytes);
        break;
    }
}

class Reader {
public:
    explicit Reader(const char* at) : at_(at) {}

    std::uint8_t tag() { return static_cast<std::uint8_t>(*at_++); }

    std::uint64_t varint()
    {
        std::uint64_t v = 0;
        // Seven bits per byte, lowest first, a set high bit meaning more follow: bytes 0xAC 0x02
        // give 44 + (2 << 7) = 300.
        for (int shift = 0;; shift += 7) {
            const auto byte = static_cast<std::uint8_t>(*at_++);
            v |= std::uint64_t{byte & 0x7Fu} << shift;
            if (!(byte & 0x80))
                return v;
        }
    }

    double real()
    {
        double v;
        std::memcpy(&v, at_, sizeof v);
        at_ += sizeof v;
        return v;
    }

    std::string bytes()
    {
        const std::size_t n = varint();
        std::string out(at_, n);
        at_ += n;
        return out;
    }

private:
    const char* at_;
};

}  // namespace

void RowStore::append(std::span<const Variant> row)
{
    scratch_.clear();
    for (const Variant& value : row)
        encode(scratch_, value);
    scratch_.push_back(kEndOfRow);

    // A row never spans two blocks; one longer than a block gets a block of its own.
    const bool newBlock =
        blocks_.empty() || blocks_.back().size() + scratch_.size() > blocks_.back().capacity();
    // The index is charged for the capacity it would reach, counting a full index as doubling: a
    // full index of capacity 8 is charged as 16 entries.
    const std::size_t indexCapacity =
        rows_.size() < rows_.capacity() ? rows_.capacity() : std::max<std::size_t>(1, 2 * rows_.capacity());
    // The charge comes before any change, so when it throws the blocks and index are untouched.
    charge_.growTo(blockBytes_ + (newBlock ? std::max(kBlockSize, scratch_.size()) : 0) +
                   indexCapacity * sizeof(std::uint64_t));
    if (newBlock) {
        std::string block;
        block.reserve(std::max(kBlockSize, scratch_.size()));
        // The reserved capacity is counted, which may be more than was asked for.
        blockBytes_ += block.capacity();
        blocks_.push_back(std::move(block));
    }
    std::string& block = blocks_.back();
    // Block number in the high 32 bits and offset in the low ones: block 2 at offset 100 is (2 <<
    // 32) | 100.
    rows_.push_back((std::uint64_t{blocks_.size() - 1} << 32) | block.size());
    block += scratch_;
}

void RowStore::read(std::size_t index, std::vector<Variant>& values) const
{
    // at() throws std::out_of_range for an index of size() or more.
    const std::uint64_t at = rows_.at(index);
    Reader in(blocks_[at >> 32].data() + (at & 0xFFFFFFFFu));
    values.clear();
    for (;;) {
        switch (in.tag()) {
        case kNull: values.emplace_back(); break;
        case kFalse: values.emplace_back(false); break;
        case kTrue: values.emplace_back(true); break;
        case kInteger: values.emplace_back(unzigzag(in.varint())); break;
        case kFloat: values.emplace_back(in.real()); break;
        case kCurrency: values.emplace_back(Currency{unzigzag(in.varint())}); break;
        case kString: values.emplace_back(in.bytes()); break;
        case kDate: values.emplace_back(DateTime{in.real(), false}); break;
        case kTime: values.emplace_back(DateTime{in.real(), true}); break;
        case kBlob: values.emplace_back(Blob{in.bytes()}); break;
        case kEndOfRow: return;
        // Any other tag byte means these are not bytes that encode() wrote.
        default: throw std::logic_error("damaged row store");
        }
    }
}

}  // namespace pt::engine
