/*
 * Rewrites a query text into the engine's numbered "?N" markers while recording each parameter's
 * name in order of first appearance. scanParameters walks the text once and copies quoted runs and
 * comments unchanged through skipQuoted and skipComment, so markers inside them are left alone. A
 * map from lower-cased name to position makes a repeated ":name" reuse its first number, while
 * every "?" takes a fresh one.
 */
#include "data/sql_parameters.h"

#include "base/strings.h"

#include <unordered_map>

namespace pt::data {
namespace {

// A byte of 0x80 or above counts as a name character, so the bytes of UTF-8 letters stay inside a
// name.
bool isNameChar(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
           u == '$' || u == '#' || u >= 0x80;
}

// The end of the quoted run that starts at `pos` (a doubled closing quote stays inside).
std::size_t skipQuoted(std::string_view text, std::size_t pos, char close)
{
    for (std::size_t i = pos + 1; i < text.size(); ++i) {
        if (text[i] != close)
            continue;
        // A doubled close character is an escaped quote, so 'it''s' stays one run; "]" is never
        // doubled this way, so a bracketed name ends at its first "]".
        if (close != ']' && i + 1 < text.size() && text[i + 1] == close) {
            ++i;
            continue;
        }
        return i + 1;
    }
    // An unclosed quote runs to the end of the text.
    return text.size();
}

std::size_t skipComment(std::string_view text, std::size_t pos)
{
    if (text[pos] == '-') {
        const auto end = text.find_first_of("\r\n", pos);
        return end == std::string_view::npos ? text.size() : end;
    }
    const auto end = text.find("*/", pos + 2);
    return end == std::string_view::npos ? text.size() : end + 2;
}

}  // namespace

SqlParameters scanParameters(std::string_view text)
{
    SqlParameters result;
    result.sql.reserve(text.size());
    // Position of each named parameter by its name in lower case.
    std::unordered_map<std::string, std::size_t> positionByName;
    auto emitMarker = [&](std::size_t position, std::size_t next) {
        result.sql += '?';
        result.sql += std::to_string(position + 1);
        // The space keeps the number apart from what follows: a "?" followed by "5" gives "?1 5",
        // not "?15", which would read as parameter 15.
        if (next < text.size() && isNameChar(text[next]))
            result.sql += ' ';
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        const char following = i + 1 < text.size() ? text[i + 1] : '\0';
        std::size_t end = i;
        if (c == '\'' || c == '"' || c == '`')
            end = skipQuoted(text, i, c);
        else if (c == '[')
            end = skipQuoted(text, i, ']');
        else if ((c == '-' && following == '-') || (c == '/' && following == '*'))
            end = skipComment(text, i);
        // `end` moves only when a quoted run or comment starts at `i`; that run is copied
        // verbatim.
        if (end != i) {
            result.sql.append(text.substr(i, end - i));
            i = end;
            continue;
        }
        // "::" yields one plain ":" and starts no name.
        if (c == ':' && following == ':') {
            result.sql += ':';
            i += 2;
        } else if (c == ':' && isNameChar(following)) {
            std::size_t nameEnd = i + 1;
            while (nameEnd < text.size() && isNameChar(text[nameEnd]))
                ++nameEnd;
            const std::string_view name = text.substr(i + 1, nameEnd - i - 1);
            // try_emplace keeps the first position for a name seen again in any letter case, so
            // ":Id" and a later ":ID" both become "?1"; `names` keeps the first spelling.
            const auto [entry, isNew] = positionByName.try_emplace(toLowerAscii(name), result.names.size());
            const std::size_t position = entry->second;
            if (isNew)
                result.names.emplace_back(name);
            emitMarker(position, nameEnd);
            i = nameEnd;
        } else if (c == '?') {
            // An empty name marks a positional "?", which takes the next position even after named
            // parameters.
            result.names.emplace_back();
            emitMarker(result.names.size() - 1, i + 1);
            ++i;
        } else {
            // A lone ":" not followed by a name character is copied as is.
            result.sql += c;
            ++i;
        }
    }
    return result;
}

}  // namespace pt::data
