#include "engine/export/pdf/pdf_objects.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <charconv>
#include <cstdio>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace pt::engine::pdf {

std::string num(double value, int decimals)
{
    if (!std::isfinite(value))
        value = 0;
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (ec != std::errc())
        return "0";
    std::string s(buf, end);
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == '.')
            s.pop_back();
    }
    if (s == "-0")
        s = "0";
    return s;
}

std::string ref(int objectNumber)
{
    return std::to_string(objectNumber) + " 0 R";
}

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
        bool regular = c > 0x20 && c < 0x7F && std::string_view("()<>[]{}/%#").find(static_cast<char>(c)) == std::string_view::npos;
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
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        char32_t cp = 0xFFFD;
        std::size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 6 && i + 1 < s.size()) {
            cp = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F);
            len = 2;
        } else if ((c >> 4) == 14 && i + 2 < s.size()) {
            cp = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
            len = 3;
        } else if ((c >> 3) == 30 && i + 3 < s.size()) {
            cp = ((c & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F);
            len = 4;
        }
        for (std::size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
                cp = 0xFFFD;
                len = k;
                break;
            }
        i += len;
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp > 0xFFFF ? 0xFFFD : cp);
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

std::string deflate(std::string_view data)
{
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                       reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()),
                       Z_DEFAULT_COMPRESSION);
    if (rc != Z_OK)
        throw std::runtime_error("zlib compression failed");
    out.resize(size);
    return out;
}

int ObjectTable::allocate()
{
    bodies_.emplace_back();
    isSet_.push_back(false);
    return static_cast<int>(bodies_.size());
}

void ObjectTable::set(int objectNumber, std::string body)
{
    bodies_.at(objectNumber - 1) = std::move(body);
    isSet_.at(objectNumber - 1) = true;
}

void ObjectTable::setStream(int objectNumber, std::string dictEntries, std::string_view data)
{
    std::string body = "<<" + dictEntries + " /Length " + std::to_string(data.size()) + ">>\nstream\n";
    body.append(data);
    body += "\nendstream";
    set(objectNumber, std::move(body));
}

void ObjectTable::setCompressedStream(int objectNumber, std::string dictEntries, std::string_view data)
{
    setStream(objectNumber, "/Filter /FlateDecode " + dictEntries, deflate(data));
}

std::string ObjectTable::serialize(std::string_view header, std::string_view trailerExtra) const
{
    std::size_t total = header.size() + trailerExtra.size() + 256 + bodies_.size() * 40;
    for (const auto& body : bodies_)
        total += body.size();
    std::string out;
    out.reserve(total);
    out += header;
    std::vector<std::size_t> offsets;
    offsets.reserve(bodies_.size());
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
        if (!isSet_[i])
            throw std::logic_error("PDF object " + std::to_string(i + 1) + " was never written");
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n";
        out += bodies_[i];
        out += "\nendobj\n";
    }
    std::size_t xref = out.size();
    out += "xref\n0 " + std::to_string(bodies_.size() + 1) + "\n";
    out += "0000000000 65535 f\r\n";
    char entry[32];
    for (std::size_t off : offsets) {
        std::snprintf(entry, sizeof entry, "%010zu 00000 n\r\n", off);
        out += entry;
    }
    out += "trailer\n<< /Size " + std::to_string(bodies_.size() + 1) + " ";
    out.append(trailerExtra);
    out += " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

std::string ObjectTable::digest(std::string_view extra) const
{
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr);
    for (const auto& body : bodies_)
        EVP_DigestUpdate(ctx.get(), body.data(), body.size());
    EVP_DigestUpdate(ctx.get(), extra.data(), extra.size());
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_DigestFinal_ex(ctx.get(), md, &len);
    return std::string(reinterpret_cast<const char*>(md), 16);
}

}  // namespace pt::engine::pdf
