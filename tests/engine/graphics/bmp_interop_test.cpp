// Bitmaps written by ImageMagick (palette, RGB565, 24-bit and 32-bit with alpha, with
// the newer info headers) decode to the pixels they were made from.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "engine/graphics/picture.h"
#include "support/missing_tool.h"

namespace pt::engine {
namespace {

namespace fs = std::filesystem;

// When nothing exists at this path the test goes through PT_MISSING with a reason instead of
// running any conversion.
constexpr const char* kConvert = "/usr/bin/convert";

// 3 x 2 pixels, row by row.
constexpr std::array<std::array<int, 3>, 6> kPixels{{
    {255, 0, 0},
    {0, 255, 0},
    {0, 0, 255},
    {16, 32, 48},
    {128, 128, 128},
    {255, 255, 255},
}};

// Binary mode keeps every byte as written. The two stream iterators copy the whole file into one
// string.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One conversion to try. Each variant's output is decoded and compared with kPixels.
struct Variant {
    const char* name;
    const char* options;  // between the input and the output of convert
    const char* output;   // format prefix and file name
    // Allowed difference per colour channel. The RGB565 variant keeps only 5 or 6 bits per
    // channel, so it allows 8, while the others must match exactly.
    int tolerance;
    // Alpha expected for every pixel, compared within 1. A 50% alpha may land on 127 or 128.
    int alpha;
};

TEST(BmpInterop, ImageMagickBitmapsDecode)
{
    if (!fs::exists(kConvert))
        PT_MISSING() << "ImageMagick is not installed";
    // A random suffix keeps concurrent runs from sharing a folder.
    const fs::path dir = fs::temp_directory_path() / ("pt_bmp_" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    {
        // The inner scope closes the stream, so all bytes are on disk before convert reads them.
        std::ofstream ppm(dir / "in.ppm", std::ios::binary);
        // Binary PPM header for 3 x 2 pixels with a maximum of 255. It is followed by 18 raw RGB
        // bytes.
        ppm << "P6\n3 2\n255\n";
        for (const auto& p : kPixels)
            for (int c : p)
                ppm.put(static_cast<char>(c));
    }
    const Variant variants[] = {
        {"4-bit palette", "-type palette", "BMP3:pal.bmp", 0, 255},
        {"RGB565 bit fields", "-define bmp:subtype=RGB565", "BMP:rgb565.bmp", 8, 255},
        {"24-bit, V5 header", "", "BMP:rgb24.bmp", 0, 255},
        {"32-bit with alpha", "-alpha set -channel A -evaluate set 50%", "BMP:argb.bmp", 0, 128},
    };
    for (const auto& v : variants) {
        SCOPED_TRACE(v.name);
        const std::string output = v.output;
        // The text after ':' is the file name and the text up to and including it is the format
        // prefix. For example, "BMP3:pal.bmp" gives dir/pal.bmp and "BMP3:".
        const fs::path file = dir / output.substr(output.find(':') + 1);
        // Paths are single-quoted so the shell keeps each as one word. The options stay unquoted
        // so they split into separate arguments.
        const std::string command = std::string(kConvert) + " '" + (dir / "in.ppm").string() + "' " +
                                    v.options + " " + output.substr(0, output.find(':') + 1) + "'" +
                                    file.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const DecodedPicture picture = decodePicture(readFile(file));
        ASSERT_TRUE(picture.image);
        ASSERT_EQ(picture.image->width, 3);
        ASSERT_EQ(picture.image->height, 2);
        // rgba holds four bytes per pixel in the same row order as kPixels, so channel c of pixel
        // i sits at i * 4 + c.
        for (std::size_t i = 0; i < kPixels.size(); ++i)
            for (std::size_t c = 0; c < 3; ++c)
                EXPECT_NEAR(picture.image->rgba[i * 4 + c], kPixels[i][c], v.tolerance) << "pixel " << i;
        for (std::size_t i = 0; i < kPixels.size(); ++i)
            EXPECT_NEAR(picture.image->rgba[i * 4 + 3], v.alpha, 1) << "pixel " << i;
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace pt::engine
