/*
 * Turns a declared type name into what the interpreter needs: whether its variables hold report
 * objects, which start value they get, and whether a call through a T-name is a type cast.
 */
#include "engine/script/declared_types.h"

#include "base/strings.h"
#include "engine/script/builtins.h"

#include <cstdint>
#include <utility>

namespace pt::engine::script {

bool isObjectType(std::string_view type)
{
    return startsWithIgnoreCase(type, "Tfrx") || equalsIgnoreCase(type, "TObject") ||
           equalsIgnoreCase(type, "TComponent") || equalsIgnoreCase(type, "TPersistent");
}

Variant defaultForType(std::string_view type)
{
    static const std::pair<const char*, int> names[] = {
        {"integer", 0},    {"longint", 0},    {"cardinal", 0},      {"byte", 0},        {"word", 0},
        {"smallint", 0},   {"shortint", 0},   {"int64", 0},         {"longword", 0},    {"string", 1},
        {"ansistring", 1}, {"widestring", 1}, {"unicodestring", 1}, {"shortstring", 1}, {"char", 1},
        {"widechar", 1},   {"ansichar", 1},   {"boolean", 2},       {"real", 3},        {"double", 3},
        {"extended", 3},   {"single", 3},     {"float", 3},         {"currency", 4},    {"tdatetime", 5},
        {"tdate", 5},      {"ttime", 5},
    };
    // Only the word before any space and any '[' is looked up, so 'string[20]' finds 'string' and
    // starts as ''; a name not in the table, such as 'array of integer' ('array'), gives null.
    const auto first = type.substr(0, type.find(' '));
    const auto base = first.substr(0, first.find('['));
    for (const auto& [n, kind] : names) {
        if (!equalsIgnoreCase(base, n))
            continue;
        switch (kind) {
        case 0: return std::int64_t(0);
        case 1: return std::string();
        case 2: return false;
        case 3: return 0.0;
        case 4: return Currency{};
        default: return DateTime{};
        }
    }
    return Variant{};
}

bool isTypeCastName(std::string_view name)
{
    // 'T' alone is no cast, and a T-name that is a built-in stays a built-in call.
    return name.size() > 1 && (name[0] == 'T' || name[0] == 't') && !isBuiltin(name);
}

}  // namespace pt::engine::script
