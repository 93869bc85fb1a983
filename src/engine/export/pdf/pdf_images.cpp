/*
 * Turns pictures into image XObjects in the ObjectTable. get looks a picture up by its address and
 * reuses the stored object number only while the entry still tracks the same live object;
 * otherwise write makes a new one. write keeps grey or RGB JPEG bytes as they are, using the frame
 * header that readJpegInfo reads. Any other picture is decoded to a raster and split into an RGB
 * stream plus an optional alpha SMask. An object number of 0 means there is nothing to draw.
 */
#include "engine/export/pdf/pdf_images.h"

namespace pt::engine::pdf {

std::optional<JpegInfo> readJpegInfo(std::string_view b)
{
    // Index bounds are not checked here: the loop condition and the frame-size test guard every
    // read.
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(b[i]); };
    if (b.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8)
        return std::nullopt;
    std::size_t i = 2;
    // Each segment needs four bytes (0xFF, marker, two length bytes), so a file that ends before a
    // frame header yields nothing.
    while (i + 4 <= b.size()) {
        if (byte(i) != 0xFF)
            return std::nullopt;
        unsigned marker = byte(i + 1);
        // Moving one byte on leaves i at the fill byte, which is read as the 0xFF of the next
        // marker.
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        // Standalone markers (SOI, restart markers, TEM) have no length field, so only their two
        // bytes are skipped.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            i += 2;
            continue;
        }
        // Big-endian segment length; it counts its own two bytes but not the marker, hence the
        // skip of 2 + length below.
        std::size_t length = (byte(i + 2) << 8) | byte(i + 3);
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
            if (i + 10 > b.size())
                return std::nullopt;
            if (byte(i + 4) != 8)  // 12-bit samples
                return std::nullopt;
            JpegInfo info;
            // Precision, height, width and components follow the length in that order. Example:
            // bytes 08 01 E0 02 80 03 give height 480, width 640 and three components.
            info.height = (byte(i + 5) << 8) | byte(i + 6);
            info.width = (byte(i + 7) << 8) | byte(i + 8);
            info.components = byte(i + 9);
            if (info.width == 0 || info.height == 0)
                return std::nullopt;
            return info;
        }
        if ((marker >= 0xC3 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) ||
            marker == 0xD9 || marker == 0xDA)
            return std::nullopt;  // lossless or arithmetic frames, or no frame before the scan
        i += 2 + length;
    }
    return std::nullopt;
}

int ImageSet::get(const PictureContent& picture, ObjectTable& objects)
{
    if (!picture.picture)
        return 0;
    // A new address gets a default entry whose empty weak_ptr is expired, so it always goes
    // through write.
    Stored& stored = byPicture_[picture.picture.get()];
    // The entry is reused only when neither owner_before test holds (same control block) and the
    // picture is still alive.
    if (stored.picture.owner_before(picture.picture) || picture.picture.owner_before(stored.picture) ||
        stored.picture.expired())
        stored = {picture.picture, write(*picture.picture, objects)};
    return stored.objectNumber;
}

int ImageSet::write(const PictureSource& picture, ObjectTable& objects)
{
    const std::string_view jpeg = picture.jpegBytes();
    if (!jpeg.empty()) {
        auto info = readJpegInfo(jpeg);
        // Only grey and RGB JPEGs can stay as they are under an sRGB output intent.
        if (info && (info->components == 1 || info->components == 3))
            return writeJpeg(std::string(jpeg), *info, objects);
    }
    // Used when there are no JPEG bytes or they cannot stay as they are; a raster shorter than
    // width × height × 4 bytes gives 0 instead of being read.
    const std::shared_ptr<const Raster> raster = picture.pixels();
    if (!raster || raster->width <= 0 || raster->height <= 0 ||
        raster->rgba.size() < static_cast<std::size_t>(raster->width) * raster->height * 4)
        return 0;
    return writeRaster(*raster, objects);
}

int ImageSet::writeJpeg(const std::string& bytes, const JpegInfo& info, ObjectTable& objects)
{
    int id = objects.allocate();
    objects.setStream(id,
                      "/Type /XObject /Subtype /Image /Width " + std::to_string(info.width) + " /Height " +
                          std::to_string(info.height) + " /ColorSpace " +
                          (info.components == 1 ? "/DeviceGray" : "/DeviceRGB") +
                          " /BitsPerComponent 8 /Filter /DCTDecode",
                      bytes);
    return id;
}

int ImageSet::writeRaster(const Raster& raster, ObjectTable& objects)
{
    std::size_t pixels = static_cast<std::size_t>(raster.width) * raster.height;
    // Drops the alpha byte: pixel p's channels at 4p..4p+2 move to 3p..3p+2.
    std::string rgb(pixels * 3, '\0');
    for (std::size_t p = 0; p < pixels; ++p)
        for (int c = 0; c < 3; ++c)
            rgb[p * 3 + c] = static_cast<char>(raster.rgba[p * 4 + c]);
    std::string size =
        " /Width " + std::to_string(raster.width) + " /Height " + std::to_string(raster.height);

    std::string maskEntry;
    // Alpha becomes its own DeviceGray image of the same size, allocated first so its number can
    // go into the colour image's /SMask entry.
    if (raster.hasAlpha()) {
        std::string alpha(pixels, '\0');
        for (std::size_t p = 0; p < pixels; ++p)
            alpha[p] = static_cast<char>(raster.rgba[p * 4 + 3]);
        int mask = objects.allocate();
        objects.setCompressedStream(
            mask, "/Type /XObject /Subtype /Image" + size + " /ColorSpace /DeviceGray /BitsPerComponent 8",
            alpha);
        maskEntry = " /SMask " + ref(mask);
    }
    int id = objects.allocate();
    objects.setCompressedStream(
        id,
        "/Type /XObject /Subtype /Image" + size + " /ColorSpace /DeviceRGB /BitsPerComponent 8" + maskEntry,
        rgb);
    return id;
}

}  // namespace pt::engine::pdf
