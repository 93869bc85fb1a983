/*
 * Test helpers that render HTML in headless Chromium and inspect what it drew. screenshot writes
 * the page into a scratch directory and runs the browser there with a throwaway profile to save a
 * PNG. The PNG is decoded into an Image that carries the browser's output for failure messages.
 * printToPdf runs the same browser to print a PDF. findColour scans an Image for the bounding box
 * of one colour.
 */
#include "browser_shot.h"

#include <algorithm>

#include "support/process.h"

namespace pt::engine::testing {

namespace {

// Decodes through libpng's simplified API. A missing or undecodable file yields an Image of zero
// width, which callers read as a browser failure.
Image readPng(const std::string& path)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    Image image;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        return image;
    // Setting the format before finish_read makes libpng convert any source format to three bytes
    // per pixel, the stride Image::at assumes.
    png.format = PNG_FORMAT_RGB;
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    // Returns a fresh empty Image, so a partly filled buffer is never taken for a picture.
    if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr))
        return {};
    image.width = int(png.width);
    image.height = int(png.height);
    return image;
}

}  // namespace

bool haveChromium() { return test::haveProgram("chromium"); }

Image screenshot(const std::string& html)
{
    test::ScratchDir dir;
    const auto page = dir.path() / "report.html";
    const auto shot = dir.path() / "report.png";
    test::writeFile(page, html);
    // 2>&1 folds the browser's error output into result.output, which becomes the image's log.
    const auto result = test::runCommand(
        "chromium --headless --no-sandbox --disable-gpu --disable-background-networking "
        "--disable-component-update --disable-sync --no-first-run --hide-scrollbars "
        "--user-data-dir=" +
        test::shellQuote((dir.path() / "profile").string()) +
        " --screenshot=" + test::shellQuote(shot.string()) + " --window-size=900,1200 " +
        test::shellQuote("file://" + page.string()) + " 2>&1");
    // The exit status is not checked; a run counts as a success only if a PNG was written and
    // decodes.
    Image image = readPng(shot.string());
    image.log = result.output;
    // When PT_KEEP_SCREENSHOT names a path, a successfully decoded shot is copied there for
    // inspection.
    if (const char* keep = std::getenv("PT_KEEP_SCREENSHOT"); keep && image.width > 0)
        test::writeFile(keep, test::readFile(shot));
    return image;
}

std::string printToPdf(const std::string& html, const std::string& pdf)
{
    test::ScratchDir dir;
    const auto page = dir.path() / "report.html";
    test::writeFile(page, html);
    return test::runCommand(
               "chromium --headless --no-sandbox --disable-gpu --disable-background-networking "
               "--disable-component-update --disable-sync --no-first-run --no-pdf-header-footer "
               "--user-data-dir=" +
               test::shellQuote((dir.path() / "profile").string()) + " --print-to-pdf=" +
               test::shellQuote(pdf) + " " + test::shellQuote("file://" + page.string()) + " 2>&1")
        .output;
}

Rect findColour(const Image& image, int r, int g, int b, int tolerance)
{
    // Bounds start inverted so the first match sets all four of them. If x1 is still -1
    // afterwards, no pixel matched.
    int x0 = image.width, y0 = image.height, x1 = -1, y1 = -1;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.is(x, y, r, g, b, tolerance)) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    if (x1 < 0)
        return {};
    // Width and height count pixels inclusively: matches at x 10 to 12 give x 10 and width 3.
    return {double(x0), double(y0), double(x1 - x0 + 1), double(y1 - y0 + 1)};
}

}  // namespace pt::engine::testing
