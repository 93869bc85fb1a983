#pragma once
// Typed values of template attributes: numbers with either decimal separator,
// booleans, integers and enumeration names. Each answers false (leaving `out` alone)
// when the text is not of that type, so the property keeps its default.

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace pt::engine::model {

bool parseNumber(std::string_view text, double& out);         // "18,89765", "18.89765", "-1e3"
bool parseInteger(std::string_view text, std::int64_t& out);  // decimal, "$FF" or "0xFF"
bool parseBoolean(std::string_view text, bool& out);          // True/False in any case, 1/0

// An enumeration value by name, compared without regard to letter case.
template <class E>
bool parseEnum(std::string_view text, std::initializer_list<std::pair<std::string_view, E>> names, E& out);

bool equalsName(std::string_view a, std::string_view b);  // case-free, for parseEnum

template <class E>
bool parseEnum(std::string_view text, std::initializer_list<std::pair<std::string_view, E>> names, E& out)
{
    for (const auto& [name, value] : names) {
        if (equalsName(name, text)) {
            out = value;
            return true;
        }
    }
    return false;
}

}  // namespace pt::engine::model
