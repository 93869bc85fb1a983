#pragma once
// The file-level layer of the PDF writer: object numbers, operand formatting and the
// final assembly: streams as plain objects, every other object packed into compressed
// object streams, located through a cross-reference stream (PDF 1.5).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pt::engine::pdf {

// A number as a PDF operand in its shortest form: fixed notation, at most `decimals`
// places, no trailing zeros, no leading zero before the point (".5", "-.25"), never
// "-0". Locale-independent, so output is reproducible.
std::string num(double value, int decimals = 3);
// The same written at the end of `out`, without a string of its own.
void appendNum(std::string& out, double value, int decimals = 3);

// "12 0 R"
std::string ref(int objectNumber);

// A literal string "(...)" with the delimiters and backslash escaped. Bytes pass through.
std::string literalString(std::string_view bytes);

// A text string: plain literal when the UTF-8 text is printable ASCII, otherwise
// UTF-16BE with a byte-order mark, hex-encoded.
std::string textString(std::string_view utf8);

// "<...>" of the given bytes, upper-case hex.
std::string hexString(std::string_view bytes);

// A name object "/Name" with characters outside the regular set written as #xx.
std::string name(std::string_view plain);

// UTF-8 to UTF-16BE code units (invalid bytes become U+FFFD).
std::u16string utf8ToUtf16(std::string_view utf8);
std::string utf16BeBytes(std::u16string_view text);

// The zlib level of every compressed stream. On the 322-page budget listing (29 MB of
// stream data) level 5 gives 3.83 MB in 55 to 75 % of the CPU time of level 6 (3.77 MB,
// 1.5 % smaller); level 4 is faster still but writes 8 % more, level 1 a third more.
inline constexpr int kDeflateLevel = 5;

// zlib deflate of a whole buffer (deterministic for a given zlib).
std::string deflate(std::string_view data, int level = kDeflateLevel);

// Collects numbered objects and writes the file: header with a binary comment, the
// stream objects in number order, the other objects in object streams of up to
// kObjectsPerStream each (in number order), and a cross-reference stream whose
// dictionary is the trailer.
class ObjectTable {
public:
    int allocate();  // reserves the next object number (from 1)

    // The object's body, without "n 0 obj" / "endobj".
    void set(int objectNumber, std::string body);

    // A stream object; `dictEntries` is the inside of the dictionary without /Length.
    void setStream(int objectNumber, std::string dictEntries, std::string_view data);

    // A Flate-compressed stream.
    void setCompressedStream(int objectNumber, std::string dictEntries, std::string_view data);

    int count() const { return static_cast<int>(bodies_.size()); }

    // `trailerExtra` goes into the cross-reference stream's dictionary beside /Size
    // (e.g. /Root, /Info, /ID). Every allocated object must have been set.
    std::string serialize(std::string_view header, std::string_view trailerExtra) const;

    // 16 bytes of a SHA-256 over the object bodies written so far plus `extra`: the
    // document ID, equal for equal content.
    std::string digest(std::string_view extra) const;

    static constexpr std::size_t kObjectsPerStream = 200;

private:
    std::vector<std::string> bodies_;
    std::vector<bool> isSet_;
    std::vector<bool> isStream_;
};

}  // namespace pt::engine::pdf
