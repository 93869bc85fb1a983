/*
 * Holds the out-of-line helpers of the prepared page model: an alpha test on decoded pixels, a
 * picture source that wraps pixels already at hand, and lookup of a page item by name.
 */
#include "engine/prepared/prepared_report.h"

namespace pt::engine {

bool Raster::hasAlpha() const
{
    // Starts at byte 3 and steps by 4, so only each pixel's alpha byte is read. One value below
    // 255 is enough to return true. An empty raster returns false.
    for (std::size_t i = 3; i < rgba.size(); i += 4)
        if (rgba[i] != 255)
            return true;
    return false;
}

namespace {

// A null raster gives a 0×0 picture with null pixels and never any JPEG bytes.
class RasterPicture final : public PictureSource {
public:
    explicit RasterPicture(std::shared_ptr<const Raster> raster) : raster_(std::move(raster)) {}
    int width() const override { return raster_ ? raster_->width : 0; }
    int height() const override { return raster_ ? raster_->height : 0; }
    std::string_view jpegBytes() const override { return {}; }
    std::shared_ptr<const Raster> pixels() const override { return raster_; }

private:
    std::shared_ptr<const Raster> raster_;
};

}  // namespace

std::shared_ptr<const PictureSource> rasterPicture(std::shared_ptr<const Raster> raster)
{
    return std::make_shared<RasterPicture>(std::move(raster));
}

const PreparedItem* PreparedPage::find(const std::string& name) const
{
    // Returns the first item whose name matches exactly, with case counted, so a later item with
    // the same name is never found.
    for (const auto& item : items)
        if (item.name == name)
            return &item;
    return nullptr;
}

}  // namespace pt::engine
