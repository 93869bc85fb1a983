/*
 * Opens each distinct picture once per catalog and returns the same PictureSource for repeated
 * bytes; in the same way, there is one keyed source per picture and colour.
 */
#include "engine/graphics/picture_catalog.h"

#include "engine/graphics/picture.h"

namespace pt::engine {

std::shared_ptr<const PictureSource> PictureCatalog::open(std::string_view bytes, std::string_view owner)
{
    // Empty bytes are neither opened nor cached.
    if (bytes.empty())
        return nullptr;
    if (const auto known = known_.find(bytes); known != known_.end())
        return known->second;
    std::shared_ptr<const PictureSource> picture;
    try {
        picture = openPicture(std::string(bytes), memory_);
    } catch (const PictureTooLargeError& error) {
        errors_.add(owner.empty() ? std::string(error.what()) : std::string(owner) + ": " + error.what());
    } catch (const PictureError&) {
        // A picture we cannot read leaves its box empty, as it always has.
    }
    // Failures are cached as null as well, so an oversized picture is reported only once, however
    // often it appears.
    known_.emplace(std::string(bytes), picture);
    return picture;
}

std::shared_ptr<const PictureSource> PictureCatalog::withTransparentColor(
    const std::shared_ptr<const PictureSource>& picture, Color color)
{
    if (!picture)
        return nullptr;
    // Packs the colour as 0xRRGGBB: (255, 0, 128) becomes 0xFF0080.
    const std::uint32_t rgb = std::uint32_t(color.r) << 16 | std::uint32_t(color.g) << 8 | color.b;
    auto& keyed = keyed_[{picture.get(), rgb}];
    // The keyed source holds its own source, so the pointer in the key stays valid while this
    // entry lives.
    if (!keyed)
        keyed = engine::withTransparentColor(picture, color, memory_);
    return keyed;
}

}  // namespace pt::engine
