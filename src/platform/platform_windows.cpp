// The Windows side of the platform seam.
#ifdef _WIN32

#include "platform/platform.h"

#include "base/errors.h"
#include "platform/time_format_rules.h"
#include "platform/windows_arguments.h"

#include <fcntl.h>
#include <io.h>
#include <shlobj.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>

namespace pt::platform {

namespace {

// Two passes: the first call, without a buffer, returns the number of UTF-16 units needed, and the
// second fills them; the length is explicit, so no terminating NUL is produced.
std::wstring toWide(const std::string& text)
{
    if (text.empty())
        return {};
    const int size =
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

// With length -1 the input is NUL-terminated and the count includes the terminator, which is then
// popped. Example: L"ab" gives size 3, the buffer "ab\0", and the result "ab". With an explicit
// length, no NUL is counted.
std::string toUtf8(const wchar_t* text, int length = -1)
{
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return {};
    std::string utf8(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, length, utf8.data(), size, nullptr, nullptr);
    if (length < 0)
        utf8.pop_back();  // the counted NUL
    return utf8;
}

// FormatMessageW allocates the buffer, which LocalFree releases; system messages end in CR LF and
// sometimes a space, which are trimmed so the text fits on one line after the path.
std::string systemText(DWORD error)
{
    wchar_t* buffer = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text = length ? toUtf8(buffer, static_cast<int>(length)) : std::string();
    ::LocalFree(buffer);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

}  // namespace

PathStyle nativePathStyle() { return PathStyle::Windows; }

std::string userDataFolder()
{
    LPITEMIDLIST item = nullptr;
    // The item list is freed whether or not the path lookup succeeds; on any failure the result is
    // empty text.
    if (::SHGetSpecialFolderLocation(nullptr, CSIDL_APPDATA, &item) != S_OK)
        return {};
    wchar_t buffer[MAX_PATH] = {};
    const bool ok = ::SHGetPathFromIDListW(item, buffer);
    ::CoTaskMemFree(item);
    return ok ? toUtf8(buffer) : std::string();
}

std::string environmentText(const std::string& name)
{
    const std::wstring wideName = toWide(name);
    // Called without a buffer, GetEnvironmentVariableW returns the size needed including the NUL,
    // or 0 when the variable is not set. The second call returns the length without the NUL, so
    // success means length < size.
    const DWORD size = ::GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (size == 0)
        return {};
    std::wstring value(size, L'\0');
    const DWORD length = ::GetEnvironmentVariableW(wideName.c_str(), value.data(), size);
    return length > 0 && length < size ? toUtf8(value.c_str(), static_cast<int>(length)) : std::string();
}

std::vector<std::string> programArguments(int, char**)
{
    // argc and argv are ignored: the UTF-16 command line is read instead and converted by
    // utf16ToUtf8, which keeps unpaired surrogates visible, then split by the same quote rules.
    const wchar_t* commandLine = ::GetCommandLineW();
    return splitWindowsCommandLine(
        utf16ToUtf8(std::u16string(commandLine, commandLine + ::wcslen(commandLine))));
}

bool folderExists(const std::string& path)
{
    const DWORD attributes = ::GetFileAttributesW(toWide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // Errors meaning that a path, drive, share or name is absent or malformed give false; any
        // other error, such as access denied, counts as present.
        switch (::GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_NOT_READY:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME: return false;
        default: return true;
        }
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    // A reparse point reports the attributes of the link itself. Opening it with
    // FILE_FLAG_BACKUP_SEMANTICS, which a folder needs in order to open, and zero access follows
    // it to the target, so a dangling link counts as missing.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        const HANDLE handle = ::CreateFileW(toWide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            return false;
        ::CloseHandle(handle);
    }
    return true;
}

void createFolder(const std::string& path)
{
    // Only the last component is created; a missing parent fails, and the system's text for that
    // error goes into the message.
    if (!::CreateDirectoryW(toWide(path).c_str(), nullptr))
        throw EInOutError("Cannot create folder \"" + path + "\". " + systemText(::GetLastError()));
}

std::string invalidFileNameText() { return systemText(ERROR_INVALID_NAME); }

bool fileExists(const std::string& path)
{
    const DWORD attributes = ::GetFileAttributesW(toWide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void removeFile(const std::string& path) { ::DeleteFileW(toWide(path).c_str()); }

void writeNewFile(const std::string& path, std::string_view bytes)
{
    writeNewFilePieces(path, std::span<const std::string_view>(&bytes, 1));
}

void writeNewFilePieces(const std::string& path, std::span<const std::string_view> pieces)
{
    // Share mode 0 keeps other handles off the file while it is written, and CREATE_ALWAYS
    // truncates any existing file.
    const HANDLE file = ::CreateFileW(toWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw EFCreateError(cannotCreateFileMessage(path, systemText(::GetLastError())));
    DWORD failure = 0;
    for (const std::string_view bytes : pieces) {
        std::size_t written = 0;
        while (failure == 0 && written < bytes.size()) {
            // WriteFile takes a DWORD count, so a large piece goes in chunks of at most 1u << 30
            // bytes.
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1u << 30));
            DWORD done = 0;
            // A call that succeeds but writes nothing also ends the loop; when GetLastError gives
            // 0 then, ERROR_WRITE_FAULT is used so the failure still has a nonzero code and a
            // message.
            if (!::WriteFile(file, bytes.data() + written, chunk, &done, nullptr) || done == 0) {
                failure = ::GetLastError();
                if (failure == 0)
                    failure = ERROR_WRITE_FAULT;
            } else {
                written += done;
            }
        }
        if (failure != 0)
            break;
    }
    // A CloseHandle error is kept only when nothing failed before; the delete comes after the
    // close, because the open handle shares no delete access.
    if (!::CloseHandle(file) && failure == 0)
        failure = ::GetLastError();
    if (failure != 0) {
        ::DeleteFileW(toWide(path).c_str());
        throw EWriteError("Cannot write file \"" + path + "\". " + systemText(failure));
    }
}

std::string toStandardOutputText(std::string_view text)
{
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    // FILE_TYPE_CHAR means a console or other character device; redirected output gets the ANSI
    // code page, and characters missing from the code page take WideCharToMultiByte's default
    // character.
    const UINT codePage = ::GetFileType(out) == FILE_TYPE_CHAR ? ::GetConsoleOutputCP() : ::GetACP();
    const std::wstring wide = toWide(std::string(text));
    if (wide.empty())
        return {};
    const int size = ::WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                           0, nullptr, nullptr);
    std::string encoded(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), encoded.data(), size,
                          nullptr, nullptr);
    return encoded;
}

void prepareProcess() {}

// Binary mode stops the C runtime turning "\n" into "\r\n", which would make the run's CR LF into
// CR CR LF.
void prepareStandardOutput() { _setmode(_fileno(stdout), _O_BINARY); }

void showErrorMessage(const std::string& title, const std::string& text)
{
    // Lines end in CR LF on Windows, as the engine's own message boxes write them.
    std::string lines;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // CR is added only before an LF that lacks one, so "a\nb" becomes "a\r\nb" and "a\r\nb"
        // stays as it is.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            lines += '\r';
        lines += text[i];
    }
    ::MessageBoxW(nullptr, toWide(lines).c_str(), toWide(title).c_str(), MB_OK | MB_ICONERROR);
}

LocaleDateTimeFormats userDateTimeFormats()
{
    auto field = [](LCTYPE type) {
        wchar_t buffer[128] = {};
        // The returned count includes the NUL, so only a count above 1 is non-empty text; 0 on
        // failure, including a value longer than 128 units, gives empty text.
        const int length = ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, buffer, 128);
        return length > 1 ? toUtf8(buffer) : std::string();
    };
    LocaleDateTimeFormats formats;
    formats.shortDateFormat = windowsPictureToFormatString(field(LOCALE_SSHORTDATE));
    formats.longTimeFormat = windowsPictureToFormatString(field(LOCALE_STIMEFORMAT));
    // LOCALE_S1159 and LOCALE_S2359 are the AM and PM designators.
    formats.timeAMString = field(LOCALE_S1159);
    formats.timePMString = field(LOCALE_S2359);
    return formats;
}

}  // namespace pt::platform

#endif
