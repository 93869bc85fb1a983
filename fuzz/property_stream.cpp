// The PropData property stream: the input once as the hex text of a template attribute
// (through the hex decoder, as a data set list and as a picture) and once as the
// decoded bytes themselves, so the fuzzer reaches the stream reader directly.

#include "engine/model/picture_data.h"
#include "engine/model/property_stream.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace pt::engine::model;
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    if (const auto bytes = decodeHex(input))
        readPropertyStream(*bytes);
    Picture picture;
    readPicturePropData(input, picture);

    readPropertyStream(input);
    detectPictureFormat(input);
    return 0;
}
