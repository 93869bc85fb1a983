/*
 * Decodes the hex-text property stream into a tree of StreamValue items. StreamReader moves a
 * single cursor over a string_view: readProperties reads (short-string name, value) pairs, and
 * readValue switches on a leading tag byte, recursing into lists and collection items. Every read
 * checks the remaining byte count before touching data and returns false instead. Any false result
 * travels up unchanged, so readPropertyStream gives nullopt for the whole stream. decodeHex is the
 * separate first step that turns the attribute text into the bytes this reader takes.
 */
#include "engine/model/property_stream.h"

#include "base/encoding.h"
#include "engine/core/variant.h"

#include <cmath>
#include <cstring>
#include <type_traits>

namespace pt::engine::model {

StreamValue::StreamValue() = default;
StreamValue::StreamValue(const StreamValue&) = default;
StreamValue::StreamValue(StreamValue&&) noexcept = default;
StreamValue& StreamValue::operator=(const StreamValue&) = default;
StreamValue& StreamValue::operator=(StreamValue&&) noexcept = default;
StreamValue::~StreamValue() = default;

namespace {

// Value type tags of the stream.
enum Tag : unsigned char {
    kNull = 0,
    kList = 1,
    kInt8 = 2,
    kInt16 = 3,
    kInt32 = 4,
    kExtended = 5,
    kString = 6,
    kIdent = 7,
    kFalse = 8,
    kTrue = 9,
    kBinary = 10,
    kSet = 11,
    kLString = 12,
    kNil = 13,
    kCollection = 14,
    kSingle = 15,
    kCurrency = 16,
    kDate = 17,
    kWString = 18,
    kInt64 = 19,
    kUtf8String = 20,
    kDouble = 21,
};

// Each list element and collection item is read at depth + 1, and readValue refuses anything
// deeper than this, so heavily nested input fails instead of recursing without bound.
constexpr int kMaxDepth = 32;

class StreamReader {
public:
    explicit StreamReader(std::string_view bytes) : bytes_(bytes) {}

    bool atEnd() const { return pos_ >= bytes_.size(); }
    // A zero byte ends lists, collections and property runs. It has the same value as kNull, so a
    // zero where a list item would begin is taken as the end, not as a null item.
    bool peekEndMarker() const { return !atEnd() && bytes_[pos_] == 0; }

    bool readByte(unsigned char& out)
    {
        if (atEnd())
            return false;
        out = static_cast<unsigned char>(bytes_[pos_++]);
        return true;
    }
    bool readBytes(size_t count, std::string& out)
    {
        // This is written as a subtraction because pos_ never passes bytes_.size(), so it cannot
        // wrap, whereas pos_ + count could overflow for a huge count.
        if (count > bytes_.size() - pos_)
            return false;
        out.assign(bytes_.substr(pos_, count));
        pos_ += count;
        return true;
    }
    template <class T>
    bool readLittle(T& out)
    {
        if (sizeof(T) > bytes_.size() - pos_)
            return false;
        unsigned char raw[sizeof(T)];
        std::memcpy(raw, bytes_.data() + pos_, sizeof(T));
        pos_ += sizeof(T);
        // Assemble in an unsigned integer of the same size so that the bytes land in
        // place whatever the host's byte order.
        using Bits = std::conditional_t<
            sizeof(T) == 1, std::uint8_t,
            std::conditional_t<sizeof(T) == 2, std::uint16_t,
                               std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>>;
        Bits value = 0;
        // Walks from the last byte to the first, shifting each one in, so the stored bytes 34 12
        // give the uint16 0x1234 on any host.
        for (size_t i = sizeof(T); i-- > 0;)
            value = Bits((std::uint64_t(value) << 8) | raw[i]);
        // Copies the bits rather than converting the value, so float and double get their IEEE bit
        // pattern and signed types their two's-complement value.
        std::memcpy(&out, &value, sizeof(T));
        return true;
    }
    bool readShortString(std::string& out)
    {
        unsigned char length = 0;
        return readByte(length) && readBytes(length, out);
    }

    bool readValue(StreamValue& value, int depth);
    bool readProperties(StreamProperties& out, int depth, bool untilMarker);

private:
    bool readExtended(double& out);

    std::string_view bytes_;
    size_t pos_ = 0;
};

bool StreamReader::readExtended(double& out)
{
    // 80-bit extended: 64-bit mantissa with explicit integer bit, 15-bit exponent, sign.
    std::uint64_t mantissa = 0;
    std::uint16_t signExponent = 0;
    if (!readLittle(mantissa) || !readLittle(signExponent))
        return false;
    // The mantissa is used as a whole 64-bit integer, so 63 is taken off on top of the 16383 bias.
    // For example, 1.0 is stored as mantissa 2^63 with exponent 16383, and ldexp(2^63, -63) gives
    // 1.
    int exponent = signExponent & 0x7FFF;
    bool negative = signExponent & 0x8000;
    double value = 0;
    if (exponent != 0 || mantissa != 0)
        value = std::ldexp(double(mantissa), exponent - 16383 - 63);
    out = negative ? -value : value;
    return true;
}

bool StreamReader::readValue(StreamValue& value, int depth)
{
    if (depth > kMaxDepth)
        return false;
    unsigned char tag = 0;
    if (!readByte(tag))
        return false;
    switch (tag) {
    case kNull:
    case kNil: value.kind = StreamValue::Kind::Null; return true;
    case kList:
        value.kind = StreamValue::Kind::List;
        // peekEndMarker is false at the end of the data as well, so this check turns a list cut
        // short into a failure.
        while (!peekEndMarker()) {
            if (atEnd())
                return false;
            StreamValue item;
            if (!readValue(item, depth + 1))
                return false;
            value.items.push_back(std::move(item));
        }
        // Consumes the zero end marker that stopped the loop.
        ++pos_;
        return true;
    case kInt8: {
        std::int8_t v = 0;
        if (!readLittle(v))
            return false;
        value.kind = StreamValue::Kind::Integer;
        value.integer = v;
        return true;
    }
    case kInt16: {
        std::int16_t v = 0;
        if (!readLittle(v))
            return false;
        value.kind = StreamValue::Kind::Integer;
        value.integer = v;
        return true;
    }
    case kInt32: {
        std::int32_t v = 0;
        if (!readLittle(v))
            return false;
        value.kind = StreamValue::Kind::Integer;
        value.integer = v;
        return true;
    }
    case kInt64: {
        std::int64_t v = 0;
        if (!readLittle(v))
            return false;
        value.kind = StreamValue::Kind::Integer;
        value.integer = v;
        return true;
    }
    case kExtended: value.kind = StreamValue::Kind::Float; return readExtended(value.number);
    case kSingle: {
        float v = 0;
        if (!readLittle(v))
            return false;
        value.kind = StreamValue::Kind::Float;
        value.number = v;
        return true;
    }
    case kDouble:
    // A date keeps the raw double as its number, with no conversion.
    case kDate: {
        double v = 0;
        if (!readLittle(v))
            return false;
        value.kind = StreamValue::Kind::Float;
        value.number = v;
        return true;
    }
    case kCurrency: {
        std::int64_t v = 0;
        if (!readLittle(v))
            return false;
        value.kind = StreamValue::Kind::Float;
        // Currency is a fixed-point 64-bit integer, and dividing it by kCurrencyScale yields the
        // float value.
        value.number = double(v) / double(kCurrencyScale);
        return true;
    }
    case kString: value.kind = StreamValue::Kind::String; return readShortString(value.text);
    case kIdent: value.kind = StreamValue::Kind::Ident; return readShortString(value.text);
    case kFalse:
    case kTrue:
        value.kind = StreamValue::Kind::Boolean;
        value.boolean = tag == kTrue;
        return true;
    case kBinary:
    case kLString:
    case kUtf8String: {
        std::uint32_t length = 0;
        // The 32-bit length is not trusted: readBytes fails when it runs past the remaining data.
        if (!readLittle(length) || !readBytes(length, value.text))
            return false;
        value.kind = tag == kBinary ? StreamValue::Kind::Binary : StreamValue::Kind::String;
        return true;
    }
    case kWString: {
        std::uint32_t length = 0;
        std::string raw;
        // The length counts UTF-16 code units of two bytes each. It is checked against half the
        // remaining bytes before it is doubled into a byte count.
        if (!readLittle(length) || length > (bytes_.size() - pos_) / 2 || !readBytes(size_t(length) * 2, raw))
            return false;
        value.kind = StreamValue::Kind::String;
        value.text = utf16leToUtf8(raw);
        return true;
    }
    case kSet:
        value.kind = StreamValue::Kind::Set;
        for (;;) {
            std::string name;
            if (!readShortString(name))
                return false;
            // A zero length byte, meaning an empty name, ends the set.
            if (name.empty())
                return true;
            value.setNames.push_back(std::move(name));
        }
    case kCollection:
        value.kind = StreamValue::Kind::Collection;
        while (!peekEndMarker()) {
            if (atEnd())
                return false;
            unsigned char next = static_cast<unsigned char>(bytes_[pos_]);
            // An optional leading integer gives the item's order. It is read only to skip past it.
            if (next == kInt8 || next == kInt16 || next == kInt32) {  // item order, unused
                StreamValue order;
                if (!readValue(order, depth + 1))
                    return false;
            }
            unsigned char listTag = 0;
            // After that, each item must open with the list tag and run up to its own zero marker.
            if (!readByte(listTag) || listTag != kList)
                return false;
            StreamProperties item;
            if (!readProperties(item, depth + 1, true))
                return false;
            value.collection.push_back(std::move(item));
        }
        ++pos_;
        return true;
    default: return false;
    }
}

bool StreamReader::readProperties(StreamProperties& out, int depth, bool untilMarker)
{
    for (;;) {
        // A top-level run (untilMarker false) may simply stop at the end of the data, while a
        // nested run with no marker is malformed.
        if (atEnd())
            return !untilMarker;
        if (peekEndMarker()) {
            ++pos_;
            return true;
        }
        std::string name;
        if (!readShortString(name))
            return false;
        StreamValue value;
        // The value is read at the same depth as its owner. Only list and collection contents go
        // one level deeper.
        if (!readValue(value, depth))
            return false;
        out.emplace_back(std::move(name), std::move(value));
    }
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

}  // namespace

// Whitespace is skipped anywhere, even between the two digits of a byte, so "4 1" decodes to 0x41.
// high holds the pending first nibble, or -1 when none is waiting.
std::optional<std::string> decodeHex(std::string_view hex)
{
    std::string out;
    out.reserve(hex.size() / 2);
    int high = -1;
    for (char c : hex) {
        if (c == ' ' || c == '\r' || c == '\n' || c == '\t')
            continue;
        int digit = hexDigit(c);
        if (digit < 0)
            return std::nullopt;
        if (high < 0) {
            high = digit;
        } else {
            out.push_back(char(high * 16 + digit));
            high = -1;
        }
    }
    // An odd number of hex digits leaves one nibble unpaired, which is rejected.
    if (high >= 0)
        return std::nullopt;
    return out;
}

std::optional<StreamProperties> readPropertyStream(std::string_view bytes)
{
    StreamReader reader(bytes);
    StreamProperties properties;
    // Runs at the top level with untilMarker false, so a zero byte also ends the reading, and any
    // bytes after it are ignored.
    if (!reader.readProperties(properties, 0, false))
        return std::nullopt;
    return properties;
}

}  // namespace pt::engine::model
