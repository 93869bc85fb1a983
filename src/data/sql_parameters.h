#pragma once
// Finds the parameters of a query text the way the data layer does: ":name" (names
// compared without regard to case, a repeated name is the same parameter) and "?" (each
// one a new parameter), numbered by first appearance; nothing inside string literals,
// quoted names or comments counts, and "::" stands for a plain ":".

#include <string>
#include <string_view>
#include <vector>

namespace pt::data {

struct SqlParameters {
    // The text for the engine: every marker replaced by "?N", N its position from 1.
    std::string sql;
    // One entry per parameter in position order; empty for a "?" marker.
    std::vector<std::string> names;
};

SqlParameters scanParameters(std::string_view text);

}  // namespace pt::data
