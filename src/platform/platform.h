#pragma once
// The operating-system seam of the run. Only this folder includes OS headers; every
// rule built on these calls lives in src/run and is written over a PathStyle.

#include "platform/path_style.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pt::platform {

// The path grammar of the system the program runs on.
PathStyle nativePathStyle();

// The per-user folder that holds the application's data, without a trailing
// separator guarantee, or empty text when it cannot be determined. Windows: the roaming
// application-data folder; POSIX: $XDG_DATA_HOME, else $HOME/.local/share.
std::string userDataFolder();

// The value of environment variable `name` as UTF-8; empty when it is not set.
std::string environmentText(const std::string& name);

// The program's arguments after its own path, as UTF-8.
std::vector<std::string> programArguments(int argc, char** argv);

// The folder test of the run: true when a folder is at `path` (a link counts when its
// target opens). A failed query counts as missing only when the path or a part of it
// is absent or malformed; any other failure (access denied, ...) counts as present.
bool folderExists(const std::string& path);

// Creates one folder; throws EInOutError naming the system's error text.
void createFolder(const std::string& path);

// The system's text for a file name it cannot take: Windows' invalid-name error; on
// POSIX, whose names take any byte but "/" and NUL, the invalid-argument error.
std::string invalidFileNameText();

// True when something that is not a folder exists at `path` (links followed).
bool fileExists(const std::string& path);

// Removes the file at `path`; failures are ignored (the create that follows reports).
void removeFile(const std::string& path);

// Creates the file at `path` anew, exclusively for this write, and writes every byte.
// Throws EFCreateError when it cannot be created; when a write or the close fails
// part-way (a full disk), removes the partial file and throws EWriteError.
void writeNewFile(const std::string& path, std::string_view bytes);
// The same for bytes in pieces, written one after another into the one file.
void writeNewFilePieces(const std::string& path, std::span<const std::string_view> pieces);

// A line's UTF-8 text in the encoding standard output expects: on Windows the console's
// output code page for a console, else the ANSI code page; UTF-8 elsewhere.
std::string toStandardOutputText(std::string_view text);

// Process-wide settings made once at start-up. POSIX: a write past the file-size limit
// (ulimit -f) fails with EFBIG instead of ending the process with SIGXFSZ, so a failed
// write is reported like any other.
void prepareProcess();

// Makes standard output carry bytes unchanged (no newline translation), so the run's
// CR LF line ends arrive as written.
void prepareStandardOutput();

// Shows an error to the user the way the system does for a program without a window:
// a modal message box on Windows, the title and text on standard error elsewhere.
void showErrorMessage(const std::string& title, const std::string& text);

// Date and time fields of the user's regional settings, in the platform's format-string
// syntax; empty texts where the system gives none.
struct LocaleDateTimeFormats {
    std::string shortDateFormat;
    std::string longTimeFormat;
    std::string timeAMString;
    std::string timePMString;
};
LocaleDateTimeFormats userDateTimeFormats();

}  // namespace pt::platform
