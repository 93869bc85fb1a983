#pragma once
// The binary property stream some templates keep in `PropData` attributes as hex text:
// a run of (name, value) pairs where a value is typed by one leading byte (lists,
// collections, strings, integers, binary data...). Older templates store their data set
// list, variables and styles this way, and pictures always.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pt::engine::model {

struct StreamValue;
using StreamProperties = std::vector<std::pair<std::string, StreamValue>>;

struct StreamValue {
    // Declared here and defaulted out of line: an item holds collections of (name, item)
    // pairs, and working out the implicit members inline would need the pair complete
    // while the item itself is not (clang with libstdc++ rejects it).
    StreamValue();
    StreamValue(const StreamValue&);
    StreamValue(StreamValue&&) noexcept;
    StreamValue& operator=(const StreamValue&);
    StreamValue& operator=(StreamValue&&) noexcept;
    ~StreamValue();

    enum class Kind { Null, List, Integer, Float, String, Ident, Boolean, Binary, Set, Collection };
    Kind kind = Kind::Null;
    std::int64_t integer = 0;
    double number = 0;
    bool boolean = false;
    std::string text;  // String: raw bytes (UTF-8 for wide and UTF-8 forms); Ident; Binary bytes
    std::vector<StreamValue> items;            // List
    std::vector<std::string> setNames;         // Set
    std::vector<StreamProperties> collection;  // Collection: the properties of each item
};

// Decodes hex text ("04446174610A...") into bytes; nullopt on odd length or a non-hex
// character.
std::optional<std::string> decodeHex(std::string_view hex);

// Reads properties until the data ends or an end marker; nullopt when the stream is
// malformed (the properties before the fault are dropped with it).
std::optional<StreamProperties> readPropertyStream(std::string_view bytes);

}  // namespace pt::engine::model
