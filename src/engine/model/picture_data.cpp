/*
 * Decodes pictures stored as hex property streams. readPicturePropData decodes the hex, reads the
 * stream and takes the first non-empty binary value. It splits off the value's length-prefixed
 * class name and passes the rest to imageBytes. imageBytes uses detectPictureFormat's signature
 * checks to decide whether a 4-byte size stands in front of the image.
 */
#include "engine/model/picture_data.h"

#include "engine/model/property_stream.h"

#include <cstdint>

namespace pt::engine::model {
namespace {

bool startsWith(std::string_view bytes, std::string_view magic)
{
    return bytes.substr(0, magic.size()) == magic;
}

bool isKnownImage(std::string_view bytes)
{
    PictureFormat format = detectPictureFormat(bytes);
    return format != PictureFormat::Unknown && format != PictureFormat::None;
}

// The image bytes of a graphic's stored form: either right after the class name or
// behind a little-endian size of what follows.
std::string_view imageBytes(std::string_view stored)
{
    if (isKnownImage(stored))
        return stored;
    // Example: leading bytes 0x10, 0, 0, 0 give size 16, and only the next 16 bytes are checked. A
    // size larger than what remains keeps all of the rest instead of failing.
    if (stored.size() >= 4) {
        std::uint32_t size = std::uint8_t(stored[0]) | std::uint32_t(std::uint8_t(stored[1])) << 8 |
                             std::uint32_t(std::uint8_t(stored[2])) << 16 |
                             std::uint32_t(std::uint8_t(stored[3])) << 24;
        std::string_view rest = stored.substr(4);
        if (size <= rest.size())
            rest = rest.substr(0, size);
        if (isKnownImage(rest))
            return rest;
    }
    // Neither form is recognised, so the data is kept whole; detectPictureFormat then reports it
    // as Unknown, or None when it is empty.
    return stored;
}

}  // namespace

PictureFormat detectPictureFormat(std::string_view bytes)
{
    if (bytes.empty())
        return PictureFormat::None;
    if (startsWith(bytes, "\x89PNG"))
        return PictureFormat::Png;
    if (startsWith(bytes, "\xFF\xD8"))
        return PictureFormat::Jpeg;
    if (startsWith(bytes, "BM"))
        return PictureFormat::Bmp;
    if (startsWith(bytes, "GIF8"))
        return PictureFormat::Gif;
    if (startsWith(bytes, "\xD7\xCD\xC6\x9A"))
        return PictureFormat::Metafile;  // placeable WMF
    // Enhanced metafiles are recognised by a fixed leading value plus the signature text at offset
    // 40, hence the 44-byte minimum.
    if (bytes.size() >= 44 && startsWith(bytes, std::string_view("\x01\0\0\0", 4)) &&
        bytes.substr(40, 4) == " EMF")
        return PictureFormat::Metafile;
    return PictureFormat::Unknown;
}

bool readPicturePropData(std::string_view hex, Picture& picture)
{
    auto bytes = decodeHex(hex);
    if (!bytes || bytes->empty())
        return false;
    auto properties = readPropertyStream(*bytes);
    if (!properties)
        return false;
    for (const auto& [name, value] : *properties) {
        // Only binary values with data are looked at, and the function returns on the first one
        // whose class name fits. Any later entries are ignored.
        if (value.kind != StreamValue::Kind::Binary || value.text.empty())
            continue;
        std::string_view data = value.text;
        // One byte of class name length, the class name, then the graphic's own data.
        size_t nameLength = std::uint8_t(data[0]);
        // A zero length, or a name longer than the data, rejects this value and moves on to the
        // next entry.
        if (nameLength == 0 || nameLength + 1 > data.size())
            continue;
        std::string graphicClass(data.substr(1, nameLength));
        std::string_view image = imageBytes(data.substr(1 + nameLength));
        picture.graphicClass = std::move(graphicClass);
        picture.bytes.assign(image);
        picture.format = detectPictureFormat(image);
        return true;
    }
    return false;
}

}  // namespace pt::engine::model
