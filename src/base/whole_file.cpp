/*
 * Checks through std::filesystem that the path is an existing regular file within the bound, then
 * reads it in 64 KiB chunks and checks the bound again as bytes arrive. Every failure becomes an
 * EFOpenError with a reason.
 */
#include "base/whole_file.h"

#include "base/errors.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace pt {
namespace {

[[noreturn]] void refuse(const std::string& path, const std::string& reason)
{
    throw EFOpenError(cannotOpenFileMessage(path, reason));
}

std::string tooLarge(std::uintmax_t maxBytes)
{
    // An exact multiple of a MiB is shown in MiB and anything else in bytes: 8388608 gives "8
    // MiB", 1000 gives "1000 bytes".
    const std::string bound = maxBytes % (1u << 20) == 0 ? std::to_string(maxBytes >> 20) + " MiB"
                                                         : std::to_string(maxBytes) + " bytes";
    return std::generic_category().message(EFBIG) + " (the limit is " + bound + ")";
}

}  // namespace

std::string readWholeFile(const std::string& path, std::uintmax_t maxBytes)
{
    namespace fs = std::filesystem;
    // Building the path from a u8string makes its bytes be taken as UTF-8 on every platform.
    const fs::path native(std::u8string(path.begin(), path.end()));
    std::error_code error;
    // Checked before opening: opening a FIFO would wait for a writer.
    const fs::file_status status = fs::status(native, error);
    // A missing file gets the ENOENT text, whatever the error code holds.
    if (status.type() == fs::file_type::not_found)
        refuse(path, std::generic_category().message(ENOENT));
    if (error)
        refuse(path, error.message());
    if (fs::is_directory(status))
        refuse(path, std::generic_category().message(EISDIR));
    if (!fs::is_regular_file(status))
        refuse(path, "Not a regular file");
    const std::uintmax_t size = fs::file_size(native, error);
    if (error)
        refuse(path, error.message());
    if (size > maxBytes)
        refuse(path, tooLarge(maxBytes));

    // errno is cleared so that a failed open reports its own cause; EIO is used when the stream
    // sets none.
    errno = 0;
    std::ifstream in(native, std::ios::binary);
    if (!in)
        refuse(path, std::generic_category().message(errno ? errno : EIO));
    // Read to the end, not to the size seen: the file may have grown meanwhile.
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(size));
    char buffer[65536];
    // The loop keeps the last partial chunk: read fails at end of file, but gcount still holds the
    // bytes it got.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (bytes.size() > maxBytes)
            refuse(path, tooLarge(maxBytes));
    }
    if (in.bad())
        refuse(path, std::generic_category().message(errno ? errno : EIO));
    return bytes;
}

}  // namespace pt
