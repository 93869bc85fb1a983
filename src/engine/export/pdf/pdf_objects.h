#pragma once
// The file-level layer of the PDF writer: object numbers, operand formatting and the
// assembly of the file: streams as plain objects, every other object packed into
// compressed object streams, located through a cross-reference stream (PDF 1.5).

#include "base/byte_blocks.h"
#include "engine/export/pdf/pdf_xref_rows.h"

#include <cstdint>
#include <deque>
#include <memory>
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
// The same written at the end of `out`.
void appendRef(std::string& out, int objectNumber);
// A non-negative integer in decimal digits, written at the end of `out`.
void appendInteger(std::string& out, std::uint64_t value);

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

// The zlib level of every compressed stream but page content. On the 322-page budget
// listing (29 MB of stream data) level 5 gives 3.83 MB in 55 to 75 % of the CPU time of
// level 6 (3.77 MB, 1.5 % smaller); level 4 is faster still but writes 8 % more, level 1
// a third more.
inline constexpr int kDeflateLevel = 5;

// How a stream is deflated: most are packed tight; page content, the bulk of a long
// report's stream data, is packed faster (level 4, filtered: 6 % more bytes in some 70 %
// of level 5's time on that listing's content streams).
enum class Packing { Tight, Fast };

// zlib deflate of a whole buffer (deterministic for a given zlib).
std::string deflate(std::string_view data, int level = kDeflateLevel);
// The same into `out`, whose buffer is reused.
void deflateInto(std::string& out, std::string_view data, int level = kDeflateLevel);

// Deflates one buffer after another with the same zlib state, reset between them: the
// output equals a fresh stream's with the same settings, without setting up and freeing
// zlib's buffers per stream.
class Compressor {
public:
    explicit Compressor(int level = kDeflateLevel, Packing packing = Packing::Tight);
    ~Compressor();
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;

    void deflate(std::string& out, std::string_view data);
    // The same with other settings for this buffer alone.
    void deflate(std::string& out, std::string_view data, Packing packing);

private:
    struct Stream;
    std::unique_ptr<Stream> zlib_;
    int level_;
    Packing packing_;
};

// Writes the file as its objects arrive: the header first, each stream object as soon as
// it is set, the other objects packed into compressed object streams of up to
// kObjectsPerStream each, and at the end a cross-reference stream whose dictionary is
// the trailer. What stays in memory is the output, the batch of objects not yet packed,
// the few objects set only at the end (allocateDeferred) and a window of
// cross-reference entries for objects allocated but not yet written.
class ObjectTable {
public:
    explicit ObjectTable(std::string_view header = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
    ~ObjectTable();
    ObjectTable(const ObjectTable&) = delete;
    ObjectTable& operator=(const ObjectTable&) = delete;

    int allocate();  // reserves the next object number (from 1)
    // Reserves a number for an object whose body is known only at the end (the catalog,
    // the page tree, a font): it goes into the last object stream, and the objects
    // allocated after it need not wait for it.
    int allocateDeferred();

    // The object's body, without "n 0 obj" / "endobj". Each object is set once.
    void set(int objectNumber, std::string_view body);

    // A stream object; `dictEntries` is the inside of the dictionary without /Length.
    void setStream(int objectNumber, std::string_view dictEntries, std::string_view data);

    // A Flate-compressed stream.
    void setCompressedStream(int objectNumber, std::string_view dictEntries, std::string_view data,
                             Packing packing = Packing::Tight);

    int count() const { return count_; }

    // `trailerExtra` goes into the cross-reference stream's dictionary beside /Size
    // (e.g. /Root, /Info, /ID). Every allocated object must have been set. Called once.
    ByteBlocks finish(std::string_view trailerExtra);

    // 16 bytes of a SHA-256 over the object bodies set so far, in the order they were
    // set, plus `extra`: the document ID, equal for equal content. Called once, before
    // finish(); bodies set after it are not part of it.
    std::string digest(std::string_view extra);

    static constexpr std::size_t kObjectsPerStream = 200;

private:
    // A cross-reference entry not yet written: its object is allocated and not yet
    // placed, or the object stream holding it is not yet written.
    struct Entry {
        bool known = false;
        std::uint8_t type = 0;
        std::uint64_t field2 = 0;
        std::uint32_t field3 = 0;
    };
    struct Deferred {
        int number = 0;
        bool isSet = false;
        std::string body;
    };
    struct Hash;

    ByteBlocks out_;
    int count_ = 0;
    int unset_ = 0;
    std::deque<Entry> window_;  // entries of objects firstInWindow_, firstInWindow_ + 1, ...
    int firstInWindow_ = 1;
    std::unique_ptr<CrossReferenceRows> rows_;
    std::unique_ptr<Hash> hash_;
    // The object stream being filled: its number (0 before its first object), the
    // "number offset" pairs and the bodies.
    int batchNumber_ = 0;
    std::size_t batchCount_ = 0;
    std::string batchOffsets_, batchObjects_;
    // The last object stream, written at the end with the deferred objects.
    int tailNumber_ = 0;
    std::vector<Deferred> deferred_;
    // Buffers of a stream being compressed, kept between streams.
    Compressor compressor_;
    std::string plain_, packed_;

    Entry& entry(int objectNumber);
    Deferred* findDeferred(int objectNumber);
    void place(int objectNumber, Entry where);
    // Both give the byte offset of the object written.
    std::uint64_t writeIndirect(int objectNumber, std::string_view dictionary, std::string_view data);
    std::uint64_t writeObjectStream(int objectNumber, std::size_t count, const std::string& offsets,
                                    const std::string& objects);
    void flushBatch();
    void writeKnownRows();
    void hashBody(std::string_view part);
};

}  // namespace pt::engine::pdf
