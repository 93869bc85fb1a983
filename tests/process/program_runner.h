#pragma once
// Runs the built program as its caller does: a child process with a chosen
// environment, its standard output and standard error captured whole.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace pt::testing {

struct ProgramResult {
    int exitCode = -1;
    std::string out;  // standard output, bytes as written
    std::string err;  // standard error

    // Standard output split at CR LF; a last line without CR LF is kept as it stands,
    // so a missing line end shows up as a difference.
    std::vector<std::string> lines() const;
};

// `fileSizeLimit` (bytes, 0: none) makes every file the program writes stop growing at
// that size, as a full disk would.
ProgramResult runProgram(const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment,
                         std::size_t fileSizeLimit = 0);

// A scratch folder for one test, removed afterwards.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

std::string readFile(const std::filesystem::path& file);
void writeFile(const std::filesystem::path& file, const std::string& bytes);

}  // namespace pt::testing
