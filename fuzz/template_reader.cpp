// Template bytes into the model: XML that is damaged anywhere, attribute values of
// every type, inheritance without a parent folder. Load errors are expected; only a
// crash or a sanitizer report is a fault.

#include "engine/model/reader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    pt::engine::ErrorSink errors;
    pt::engine::model::loadReportFromBytes(std::string_view(reinterpret_cast<const char*>(data), size),
                                           errors);
    return 0;
}
