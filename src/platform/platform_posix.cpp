// The POSIX side of the platform seam.
#ifndef _WIN32

#include "platform/platform.h"

#include "base/errors.h"
#include "platform/time_format_rules.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pt::platform {

namespace {

// Returns empty text both for an unset variable and for one set to empty, so callers cannot tell
// the two apart.
std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// The C library's text for an errno value, which the error messages below append after the path.
std::string systemText(int error) { return std::strerror(error); }

// The locale name that governs date and time formatting, by the POSIX precedence.
std::string timeLocaleName()
{
    // The first non-empty variable wins, so LC_ALL overrides LC_TIME, which overrides LANG; with
    // none set the name is empty, which isNeutralLocaleName treats as neutral.
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        std::string value = environment(variable);
        if (!value.empty())
            return value;
    }
    return {};
}

}  // namespace

PathStyle nativePathStyle() { return PathStyle::Posix; }

std::string userDataFolder()
{
    if (std::string data = environment("XDG_DATA_HOME"); !data.empty())
        return data;
    // Example: HOME "/home/u" gives "/home/u/.local/share", and "/home/u/" gives the same path
    // without a doubled slash; XDG_DATA_HOME is returned exactly as set.
    if (std::string home = environment("HOME"); !home.empty())
        return home + (home.back() == '/' ? "" : "/") + ".local/share";
    return {};
}

std::string environmentText(const std::string& name) { return environment(name.c_str()); }

std::vector<std::string> programArguments(int argc, char** argv)
{
    std::vector<std::string> arguments;
    // Starts at 1 to skip argv[0], the program path.
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    return arguments;
}

bool folderExists(const std::string& path)
{
    struct stat info {};
    // stat follows links, so a link to a folder counts as a folder, and a dangling link fails with
    // ENOENT and counts as missing.
    if (::stat(path.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    switch (errno) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL: return false;
    default: return true;  // present but not inspectable, such as access denied
    }
}

void createFolder(const std::string& path)
{
    // Mode 0777 is narrowed by the process umask; only the last component is made, so a missing
    // parent fails and its errno text goes into the message.
    if (::mkdir(path.c_str(), 0777) != 0)
        throw EInOutError("Cannot create folder \"" + path + "\". " + systemText(errno));
}

std::string invalidFileNameText() { return systemText(EINVAL); }

bool fileExists(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

void removeFile(const std::string& path) { ::unlink(path.c_str()); }

void writeNewFile(const std::string& path, std::string_view bytes)
{
    writeNewFilePieces(path, std::span<const std::string_view>(&bytes, 1));
}

void writeNewFilePieces(const std::string& path, std::span<const std::string_view> pieces)
{
    // O_EXCL makes the open fail when anything already exists at the path, so a stale file has to
    // be removed first; O_CLOEXEC keeps the descriptor out of child processes.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        throw EFCreateError(cannotCreateFileMessage(path, systemText(errno)));
    int failure = 0;
    for (const std::string_view bytes : pieces) {
        std::size_t written = 0;
        // write may take fewer bytes than asked, so the loop resumes at the written offset; EINTR
        // retries, and a zero return, which sets no errno, is recorded as ENOSPC.
        while (failure == 0 && written < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                failure = n < 0 ? errno : ENOSPC;
            else
                written += static_cast<std::size_t>(n);
        }
        if (failure != 0)
            break;
    }
    // close can report a deferred write error; it is kept only when nothing failed before, so the
    // first cause is the one reported.
    if (::close(fd) != 0 && failure == 0)
        failure = errno;
    if (failure != 0) {
        // A half-written file must not pass for the report.
        ::unlink(path.c_str());
        throw EWriteError("Cannot write file \"" + path + "\". " + systemText(failure));
    }
}

std::string toStandardOutputText(std::string_view text) { return std::string(text); }

void prepareProcess() { ::signal(SIGXFSZ, SIG_IGN); }

void prepareStandardOutput() {}

void showErrorMessage(const std::string& title, const std::string& text)
{
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    std::fflush(stderr);
}

LocaleDateTimeFormats userDateTimeFormats()
{
    const std::string name = timeLocaleName();
    if (isNeutralLocaleName(name))
        return {};
    // Only the time category is built, and the process's global locale is left unchanged; a null
    // result means the C library does not know the name.
    const locale_t locale = ::newlocale(LC_TIME_MASK, name.c_str(), locale_t{});
    if (locale == locale_t{})
        return {};
    LocaleDateTimeFormats formats;
    // nl_langinfo_l returns text owned by the locale object, so each field is copied into a string
    // before freelocale.
    formats.shortDateFormat = strftimeToFormatString(::nl_langinfo_l(D_FMT, locale));
    formats.longTimeFormat = strftimeToFormatString(::nl_langinfo_l(T_FMT, locale));
    formats.timeAMString = ::nl_langinfo_l(AM_STR, locale);
    formats.timePMString = ::nl_langinfo_l(PM_STR, locale);
    ::freelocale(locale);
    return formats;
}

}  // namespace pt::platform

#endif
