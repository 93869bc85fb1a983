#pragma once
// Every folder and file path of a run, formed by one set of rules over a path style:
// Windows ("\", drive letters) and POSIX ("/"). The texts stay exactly as formed,
// including the doubled separator after the application folder, since they are printed.

#include "platform/path_style.h"

#include <string>

namespace pt::run {

using platform::PathStyle;

// The two file-system questions the folder rules ask.
class FolderSystem {
public:
    virtual ~FolderSystem() = default;
    virtual bool exists(const std::string& folder) const = 0;
    virtual void create(const std::string& folder) = 0;  // throws EInOutError
};

// The running system's folders.
class NativeFolderSystem final : public FolderSystem {
public:
    bool exists(const std::string& folder) const override;
    void create(const std::string& folder) override;
};

// The application folder: the user's data folder with a separator appended unless it
// already ends with one, then "TEVOL" and a separator; the root's TEVOL folder when the
// user's data folder is unknown (empty).
std::string appDataFolderFrom(PathStyle style, const std::string& userDataFolder);

// The characters of `fileName` after its last separator ("\" or ":" on Windows, "/" on
// POSIX); all of it when it has none.
std::string namePartOf(PathStyle style, const std::string& fileName);

// From the last "." to the end when that "." follows the last separator; else empty.
std::string extensionOf(PathStyle style, const std::string& fileName);

// The folder part of a rooted `fileName` (second character ":" on Windows, a leading
// "/" on POSIX), up to and including its last separator; `defaultOutputFolder` for any
// other name, so that a bare or relative name lands in the default output folder.
std::string candidateFolderOf(PathStyle style, const std::string& fileName,
                              const std::string& defaultOutputFolder);

// Creates every missing folder of a rooted path ("X:\..." or "/..."); a path whose last
// character is no separator ends in a file name, which is not created. Any other path is
// left alone. Throws EInOutError at the first folder that cannot be created; folders
// made before it stay.
void ForceFolderPath(PathStyle style, const std::string& path, FolderSystem& folders);

// The final output folder: the candidate when it exists or can be forced; otherwise the
// default output folder, created when missing (an error there propagates).
std::string resolveOutputFolder(PathStyle style, const std::string& candidateFolder,
                                const std::string& defaultOutputFolder, FolderSystem& folders);

// The output folder, the name part of `fileName` and, when that has no extension, "."
// followed by `output`.
std::string outputFilePathOf(PathStyle style, const std::string& outputFolder, const std::string& fileName,
                             const std::string& output);

// Refuses an output file path that would not print as itself: one holding a control or
// line-breaking character or bytes that are no UTF-8. The printed line shows such
// characters as U+FFFD, so the caller could never find the file by it; it is not made.
// Throws EFCreateError ("Cannot create file "<path>". <invalidNameText>"), with the
// system's wording for a name it cannot take.
void refuseUnprintableOutputPath(const std::string& path, const std::string& invalidNameText);

// The folder values of a run, in the order they are formed.
struct RunPaths {
    PathStyle style = PathStyle::Windows;
    std::string appDataFolder;
    std::string baseFolder;
    std::string defaultOutputFolder;
    std::string reportId;
    std::string templatePath;
    std::string queryFolder;
    std::string candidateFolder;
    std::string outputFolder;
    std::string outputFilePath;

    std::string defaultDatabasePath() const;
    // Query file n (1..3): QueryFolder, ReportId and "-q<n>.sql".
    std::string queryFilePath(int n) const;
};

// The values formed before the presence check: everything but the final OutputFolder
// (which starts as DefaultOutputFolder) and OutputFilePath.
RunPaths formFolderValues(PathStyle style, const std::string& appDataFolder, const std::string& reportId,
                          const std::string& fileName);

// An ID that would lead a template or query path out of the report folders: one holding
// "/", "\" or ":", or one that is "." or "..".
bool isUnsafeReportId(const std::string& id);

}  // namespace pt::run
