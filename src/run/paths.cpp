/*
 * Forms the run's folder and file paths as plain strings under a Windows or POSIX style; the
 * folder rules touch the disk only through a FolderSystem. formFolderValues lays out the fixed
 * folders and the candidate output folder. resolveOutputFolder then settles the real output
 * folder, falling back to the default one, and outputFilePathOf joins that folder with the file
 * name. refuseUnprintableOutputPath stops a path that would not print as itself.
 */
#include "run/paths.h"

#include "base/errors.h"
#include "base/single_line.h"
#include "platform/platform.h"

#include <vector>

namespace pt::run {

namespace {

// On Windows ':' also counts as a separator, so "C:report.pdf" has the name part "report.pdf".
std::string separatorsOf(PathStyle style) { return style == PathStyle::Windows ? "\\:" : "/"; }

std::string sep(PathStyle style) { return std::string(1, platform::separatorOf(style)); }

// True for a path the folder rules may create folders along: "X:\..." or "/...".
bool isRooted(PathStyle style, const std::string& path)
{
    if (style == PathStyle::Windows)
        return path.size() >= 3 && path[1] == ':' && path[2] == '\\';
    return !path.empty() && path[0] == '/';
}

}  // namespace

bool NativeFolderSystem::exists(const std::string& folder) const { return platform::folderExists(folder); }

void NativeFolderSystem::create(const std::string& folder) { platform::createFolder(folder); }

std::string appDataFolderFrom(PathStyle style, const std::string& userDataFolder)
{
    const std::string separator = sep(style);
    std::string folder = userDataFolder;
    if (!folder.ends_with(separator))
        folder += separator;
    return folder + "TEVOL" + separator;
}

std::string namePartOf(PathStyle style, const std::string& fileName)
{
    const std::size_t last = fileName.find_last_of(separatorsOf(style));
    return last == std::string::npos ? fileName : fileName.substr(last + 1);
}

std::string extensionOf(PathStyle style, const std::string& fileName)
{
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string::npos)
        return {};
    const std::size_t last = fileName.find_last_of(separatorsOf(style));
    // A dot inside a folder name does not count: for "C:\a.b\c" the last separator comes after the
    // dot, so the result is empty.
    if (last != std::string::npos && last > dot)
        return {};
    return fileName.substr(dot);
}

std::string candidateFolderOf(PathStyle style, const std::string& fileName,
                              const std::string& defaultOutputFolder)
{
    // On Windows any name with ':' as its second character counts as rooted here, although
    // ForceFolderPath also needs '\' third; "C:x.pdf" gives the folder "C:".
    const bool rooted =
        style == PathStyle::Windows ? fileName.size() >= 2 && fileName[1] == ':' : fileName.starts_with('/');
    if (!rooted)
        return defaultOutputFolder;
    return fileName.substr(0, fileName.find_last_of(separatorsOf(style)) + 1);
}

void ForceFolderPath(PathStyle style, const std::string& path, FolderSystem& folders)
{
    if (!isRooted(style, path))
        return;
    const char separator = platform::separatorOf(style);
    // This is decided before trimming, because the trimmed text no longer holds the final
    // character.
    const bool endsInFileName = path.back() != separator;
    // The root ("X:" or nothing) and the text after its separator, less the path's last
    // character: a final separator goes, and a file name is dropped below anyway.
    const std::size_t rootLength = style == PathStyle::Windows ? 2 : 0;
    const std::size_t restStart = rootLength + 1;
    // For "C:\a\b\" rest is "a\b"; for "/x/f.txt" rest is "x/f.tx", whose last component is then
    // dropped as the file name.
    const std::string rest =
        path.size() > restStart ? path.substr(restStart, path.size() - restStart - 1) : std::string();

    // An empty rest still yields one empty component, so the root itself ("C:\" or "/") is
    // checked.
    std::vector<std::string> components;
    std::size_t start = 0;
    for (;;) {
        const std::size_t next = rest.find(separator, start);
        if (next == std::string::npos) {
            components.push_back(rest.substr(start));
            break;
        }
        components.push_back(rest.substr(start, next - start));
        start = next + 1;
    }
    if (endsInFileName)
        components.pop_back();

    // The folder grows one component at a time from the root, so each parent is checked and made
    // before its children.
    std::string folder = path.substr(0, rootLength);
    for (const std::string& component : components) {
        folder += separator;
        folder += component;
        if (!folders.exists(folder))
            folders.create(folder);
    }
}

std::string resolveOutputFolder(PathStyle style, const std::string& candidateFolder,
                                const std::string& defaultOutputFolder, FolderSystem& folders)
{
    if (folders.exists(candidateFolder))
        return candidateFolder;
    try {
        ForceFolderPath(style, candidateFolder, folders);
        return candidateFolder;
    } catch (const Exception&) {
        // Not reported: the printed path shows where the file went instead.
    }
    if (!folders.exists(defaultOutputFolder))
        ForceFolderPath(style, defaultOutputFolder, folders);
    return defaultOutputFolder;
}

std::string outputFilePathOf(PathStyle style, const std::string& outputFolder, const std::string& fileName,
                             const std::string& output)
{
    // outputFolder must already end in a separator, as candidate and default folders do; name
    // "report" with output "xlsx" becomes "<folder>report.xlsx".
    std::string path = outputFolder + namePartOf(style, fileName);
    if (extensionOf(style, fileName).empty())
        path += "." + output;
    return path;
}

void refuseUnprintableOutputPath(const std::string& path, const std::string& invalidNameText)
{
    // singleLine is the same rewrite LineWriter applies, so any change it makes means the printed
    // line would not match the file's path.
    if (singleLine(path) != path)
        throw EFCreateError(cannotCreateFileMessage(path, invalidNameText));
}

std::string RunPaths::defaultDatabasePath() const { return appDataFolder + "tevol.db"; }

std::string RunPaths::queryFilePath(int n) const
{
    // For report ID "R1" and n 2 this is "<queryFolder>R1-q2.sql".
    return queryFolder + reportId + "-q" + std::to_string(n) + ".sql";
}

RunPaths formFolderValues(PathStyle style, const std::string& appDataFolder, const std::string& reportId,
                          const std::string& fileName)
{
    const std::string separator = sep(style);
    RunPaths paths;
    paths.style = style;
    paths.appDataFolder = appDataFolder;
    // With appDataFolder "/home/u/TEVOL/" and ID "R1", templatePath becomes
    // "/home/u/TEVOL//report/R1.fr3".
    paths.baseFolder = appDataFolder + separator;
    paths.defaultOutputFolder = appDataFolder + "output" + separator;
    paths.outputFolder = paths.defaultOutputFolder;
    paths.reportId = reportId;
    paths.templatePath = paths.baseFolder + "report" + separator + reportId + ".fr3";
    paths.queryFolder = paths.baseFolder + "query" + separator;
    paths.candidateFolder = candidateFolderOf(style, fileName, paths.defaultOutputFolder);
    return paths;
}

bool isUnsafeReportId(const std::string& id)
{
    // All three characters are refused under either path style, so an ID refused on Windows is
    // refused on POSIX too.
    return id == "." || id == ".." || id.find_first_of("/\\:") != std::string::npos;
}

}  // namespace pt::run
