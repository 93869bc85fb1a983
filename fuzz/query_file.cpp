// A query file's bytes as the query reads them: decoded by the byte-order-mark rule
// (UTF-8, UTF-16 LE/BE, else UTF-8 when valid, else Windows-1252), which must always
// give valid UTF-8 whatever the bytes, then scanned for parameters.

#include "base/encoding.h"
#include "data/sql_parameters.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string text = pt::decodeTextFile(bytes);
    if (!pt::isValidUtf8(text))
        std::abort();
    pt::data::scanParameters(text);
    return 0;
}
