/*
 * Turns the program's JPEG and PDF outputs into grey pixel images for the tests: a JPEG file is
 * split into its images at start markers, and each image is decoded by djpeg, while PDF pages are
 * rendered by pdftoppm at 96 dpi; both tools' PGM output goes through one parser.
 */
#include "process/page_images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "support/process.h"

namespace pt::testing {
namespace {

std::string command(const std::string& line)
{
    // A nonzero exit is recorded as a non-fatal test failure, and the output is still returned.
    const test::CommandResult result = test::runCommand(line);
    EXPECT_EQ(result.exitCode, 0) << line << "\n" << result.output.substr(0, 500);
    return result.output;
}

// A binary PGM (P5, 8 bits) as written by djpeg and pdftoppm.
GreyImage parsePgm(const std::string& pgm)
{
    GreyImage image;
    std::istringstream in(pgm);
    std::string magic;
    int maxValue = 0;
    in >> magic >> image.width >> image.height >> maxValue;
    // Skips the single whitespace byte after the maximum value, so tellg points at the first
    // pixel.
    in.get();
    EXPECT_EQ(magic, "P5");
    EXPECT_EQ(maxValue, 255);
    // A broken header leaves the image empty, since tellg would give no usable offset.
    if (!in)
        return image;
    image.pixels = pgm.substr(std::size_t(in.tellg()));
    EXPECT_EQ(image.pixels.size(), std::size_t(image.width) * std::size_t(image.height));
    return image;
}

}  // namespace

unsigned char GreyImage::at(int x, int y) const
{
    // Rows are stored one after another, so callers must keep x and y inside the image.
    return static_cast<unsigned char>(pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]);
}

bool GreyImage::dark(int x0, int y0, int x1, int y1) const
{
    // The rectangle is clamped to the image, so one lying wholly outside it counts as not dark.
    for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(width, x1); ++x)
            if (at(x, y) < 128)
                return true;
    return false;
}

std::vector<std::string> jpegPages(const std::string& file)
{
    std::vector<std::string> pages;
    const std::string start = "\xFF\xD8\xFF";
    for (std::size_t at = file.find(start); at != std::string::npos;) {
        // The search starts past the current marker; the last image runs to the end of the file.
        const std::size_t next = file.find(start, at + 3);
        pages.push_back(file.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next;
    }
    return pages;
}

GreyImage decodeJpeg(const std::string& jpeg, const std::filesystem::path& scratch)
{
    test::writeFile(scratch, jpeg);
    return parsePgm(command("djpeg -grayscale -pnm " + test::shellQuote(scratch.string())));
}

GreyImage renderPdfPage(const std::string& pdf, int page)
{
    const std::string number = std::to_string(page);
    // Setting both the first and last page to `page` renders that page alone.
    return parsePgm(command("pdftoppm -r 96 -gray -f " + number + " -l " + number + " -singlefile " +
                            test::shellQuote(pdf)));
}

}  // namespace pt::testing
