// The query-parameter scanner, with what must hold for any text: every parameter
// appears as "?N" for N from 1 to the count, and text without markers, quotes or
// comments passes unchanged.

#include "data/sql_parameters.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const pt::data::SqlParameters scanned = pt::data::scanParameters(text);

    for (std::size_t n = 1; n <= scanned.names.size(); ++n)
        if (scanned.sql.find('?' + std::to_string(n)) == std::string::npos)
            std::abort();
    if (text.find_first_of(":?'\"`[-/") == std::string_view::npos &&
        (scanned.sql != text || !scanned.names.empty()))
        std::abort();
    return 0;
}
