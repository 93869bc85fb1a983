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

void appendNum(std::string& out, double value, int decimals)
{
    if (!std::isfinite(value))
        value = 0;
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (ec != std::errc()) {
        out += '0';
        return;
    }
    std::string_view s(buf, static_cast<std::size_t>(end - buf));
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

std::string deflate(std::string_view data, int level)
{
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                       reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()), level);
    if (rc != Z_OK)
        throw std::runtime_error("zlib compression failed");
    out.resize(size);
    return out;
}

int ObjectTable::allocate()
{
    bodies_.emplace_back();
    isSet_.push_back(false);
    isStream_.push_back(false);
    return static_cast<int>(bodies_.size());
}

void ObjectTable::set(int objectNumber, std::string body)
{
    bodies_.at(objectNumber - 1) = std::move(body);
    isSet_.at(objectNumber - 1) = true;
    isStream_.at(objectNumber - 1) = false;
}

void ObjectTable::setStream(int objectNumber, std::string dictEntries, std::string_view data)
{
    std::string body = "<<" + dictEntries + " /Length " + std::to_string(data.size()) + ">>\nstream\n";
    body.append(data);
    body += "\nendstream";
    set(objectNumber, std::move(body));
    isStream_.at(objectNumber - 1) = true;
}

void ObjectTable::setCompressedStream(int objectNumber, std::string dictEntries, std::string_view data)
{
    setStream(objectNumber, "/Filter /FlateDecode " + dictEntries, deflate(data));
}

namespace {

// Where a reader finds an object: type 1 at a byte offset of the file, type 2 as the
// index-th object of an object stream.
struct XrefEntry {
    int type = 0;
    std::uint64_t field2 = 0;
    std::uint32_t field3 = 0;
};

int bytesFor(std::uint64_t value)
{
    int n = 1;
    while (value >>= 8)
        ++n;
    return n;
}

void appendIndirect(std::string& out, std::size_t number, std::string_view body)
{
    out += std::to_string(number);
    out += " 0 obj\n";
    out.append(body);
    out += "\nendobj\n";
}

// The rows of a cross-reference stream, each behind the PNG "Up" predictor: consecutive
// rows differ in a byte or two, which deflate then packs tightly.
std::string xrefRows(const std::vector<XrefEntry>& entries, int width2)
{
    const std::size_t columns = 1 + width2 + 2;
    std::string rows;
    rows.reserve(entries.size() * (columns + 1));
    std::string previous(columns, '\0'), row(columns, '\0');
    for (const auto& e : entries) {
        row[0] = static_cast<char>(e.type);
        for (int i = 0; i < width2; ++i)
            row[1 + i] = static_cast<char>((e.field2 >> (8 * (width2 - 1 - i))) & 0xFF);
        row[1 + width2] = static_cast<char>((e.field3 >> 8) & 0xFF);
        row[2 + width2] = static_cast<char>(e.field3 & 0xFF);
        rows += '\x02';
        for (std::size_t i = 0; i < columns; ++i)
            rows += static_cast<char>(static_cast<unsigned char>(row[i]) -
                                      static_cast<unsigned char>(previous[i]));
        std::swap(previous, row);
    }
    return rows;
}

}  // namespace

std::string ObjectTable::serialize(std::string_view header, std::string_view trailerExtra) const
{
    for (std::size_t i = 0; i < bodies_.size(); ++i)
        if (!isSet_[i])
            throw std::logic_error("PDF object " + std::to_string(i + 1) + " was never written");

    std::size_t total = header.size() + trailerExtra.size() + 256;
    for (std::size_t i = 0; i < bodies_.size(); ++i)
        if (isStream_[i])
            total += bodies_[i].size() + 32;
    std::string out;
    out.reserve(total);
    out += header;

    // Object 0 heads the list of free objects; the object streams and the
    // cross-reference stream follow the allocated objects.
    std::vector<XrefEntry> entries(bodies_.size() + 1);
    entries[0] = {0, 0, 65535};
    for (std::size_t i = 0; i < bodies_.size(); ++i)
        if (isStream_[i]) {
            entries[i + 1] = {1, out.size(), 0};
            appendIndirect(out, i + 1, bodies_[i]);
        }

    std::vector<std::size_t> packed;
    for (std::size_t i = 0; i < bodies_.size(); ++i)
        if (!isStream_[i])
            packed.push_back(i);
    for (std::size_t first = 0; first < packed.size(); first += kObjectsPerStream) {
        std::size_t last = std::min(packed.size(), first + kObjectsPerStream);
        std::size_t streamNumber = entries.size();
        std::string offsets, objects;
        for (std::size_t k = first; k < last; ++k) {
            std::size_t i = packed[k];
            offsets += std::to_string(i + 1) + " " + std::to_string(objects.size()) + " ";
            objects += bodies_[i];
            objects += '\n';
            entries[i + 1] = {2, streamNumber, static_cast<std::uint32_t>(k - first)};
        }
        std::string data = deflate(offsets + objects);
        std::string body = "<</Type /ObjStm /N " + std::to_string(last - first) + " /First " +
                           std::to_string(offsets.size()) + " /Filter /FlateDecode /Length " +
                           std::to_string(data.size()) + ">>\nstream\n";
        body += data;
        body += "\nendstream";
        entries.push_back({1, out.size(), 0});
        appendIndirect(out, streamNumber, body);
    }

    std::size_t xrefNumber = entries.size();
    std::size_t xrefOffset = out.size();
    entries.push_back({1, xrefOffset, 0});
    int width2 = bytesFor(std::max<std::uint64_t>(xrefOffset, entries.size()));
    std::string data = deflate(xrefRows(entries, width2));
    std::string body =
        "<</Type /XRef /Size " + std::to_string(entries.size()) + " /W [1 " + std::to_string(width2) + " 2] ";
    body.append(trailerExtra);
    body += " /Filter /FlateDecode /DecodeParms <</Columns " + std::to_string(3 + width2) +
            " /Predictor 12>> /Length " + std::to_string(data.size()) + ">>\nstream\n";
    body += data;
    body += "\nendstream";
    appendIndirect(out, xrefNumber, body);
    out += "startxref\n" + std::to_string(xrefOffset) + "\n%%EOF\n";
    return out;
}

std::string ObjectTable::digest(std::string_view extra) const
{
    crypto::Sha256 sha;
    for (const auto& body : bodies_)
        sha.update(body);
    sha.update(extra);
    const auto md = sha.finish();
    return std::string(reinterpret_cast<const char*>(md.data()), 16);
}

}  // namespace pt::engine::pdf
