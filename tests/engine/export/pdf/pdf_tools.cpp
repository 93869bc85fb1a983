/*
 * Helpers the PDF tests use to run command-line tools through a shell, put their output files
 * under the build tree, and read a rendered page back as RGB pixels. runTool captures standard
 * output and standard error together and reports the exit status. quote wraps a path as one
 * single-quoted shell word so it can be spliced into those commands. renderPage combines both: it
 * calls pdftoppm through runTool, then decodes the PNG that pdftoppm wrote with libpng.
 */
#include "pdf_tools.h"

#include <png.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sys/wait.h>

namespace pt::engine::testing {

ToolResult runTool(const std::string& command)
{
    ToolResult result;
    std::string full = command + " 2>&1";
    // pclose closes the pipe on an early return; on the normal path it is released first so that
    // pclose's status can be read.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(full.c_str(), "r"), pclose);
    if (!pipe)
        return result;
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe.get())) > 0)
        result.output.append(buf.data(), n);
    // Releasing first keeps the deleter from closing the stream a second time.
    int status = pclose(pipe.release());
    // A child ended by a signal gives -1, the same as a pipe that could not be opened.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

bool haveTool(const std::string& program)
{
    // "command -v" succeeds only when the shell can find the program; the path it prints is thrown
    // away.
    return runTool("command -v " + program + " >/dev/null").exitCode == 0;
}

std::filesystem::path outputPath(const std::string& fileName)
{
    auto dir = std::filesystem::path(PT_BINARY_DIR) / "test-output" / "pdf";
    std::filesystem::create_directories(dir);
    auto path = dir / fileName;
    // A file left by an earlier run is removed, so a test cannot read stale output when the writer
    // fails.
    std::filesystem::remove(path);
    return path;
}

std::filesystem::path writeFile(const std::string& fileName, const std::string& bytes)
{
    auto path = outputPath(fileName);
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::string quote(const std::filesystem::path& path)
{
    // Each single quote inside becomes '\'' (close the quote, add an escaped quote, reopen), so
    // a'b becomes 'a'\''b'.
    std::string out = "'";
    for (char c : path.string()) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

Color Rendered::at(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return Color::none();
    // Rows are packed RGB with no padding, so pixel (2, 1) in an image 10 wide starts at byte
    // (1*10+2)*3 = 36.
    std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return Color::rgb(rgb[i], rgb[i + 1], rgb[i + 2]);
}

Rendered renderPage(const std::filesystem::path& pdf, int pageNumber, double dotsPerInch)
{
    Rendered page;
    auto stem = pdf;
    stem.replace_extension("");
    // With -singlefile, pdftoppm writes prefix + ".png" with no page suffix, so page 2 of out.pdf
    // becomes out-p2.png.
    std::string prefix = stem.string() + "-p" + std::to_string(pageNumber);
    std::string n = std::to_string(pageNumber);
    auto r = runTool("pdftoppm -r " + std::to_string(dotsPerInch) + " -png -singlefile -f " + n + " -l " + n +
                     " " + quote(pdf) + " " + quote(prefix));
    if (r.exitCode != 0)
        return page;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    std::string file = prefix + ".png";
    if (!png_image_begin_read_from_file(&image, file.c_str()))
        return page;
    // libpng is asked for 3-byte RGB whatever the file holds, which matches the indexing in at().
    image.format = PNG_FORMAT_RGB;
    page.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, page.rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return page;
    }
    // Width and height are set only after a successful read, so valid() is false on every failure
    // path.
    page.width = static_cast<int>(image.width);
    page.height = static_cast<int>(image.height);
    return page;
}

}  // namespace pt::engine::testing
