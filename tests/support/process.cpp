/*
 * Helpers for tests that drive outside programs through the POSIX shell: shellQuote makes an
 * argument literal, runCommand runs a line through popen and collects its output and exit code,
 * and haveProgram combines the two. readFile and writeFile move whole files as raw bytes.
 * ScratchDir makes a unique temporary folder with mkdtemp and deletes it, with its contents, when
 * destroyed.
 */
#include "support/process.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace pt::test {

std::string shellQuote(const std::string& text)
{
    std::string out = "'";
    for (char c : text) {
        // Inside single quotes nothing is special but the quote itself, so a quote closes the
        // quoting, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
        if (c == '\'')
            out += "'\\''";
        else
            out.push_back(c);
    }
    return out + "'";
}

CommandResult runCommand(const std::string& commandLine)
{
    CommandResult result;
    // Redirecting standard error into the pipe makes `output` hold both streams.
    std::string full = commandLine + " 2>&1";
    FILE* pipe = popen(full.c_str(), "r");
    if (!pipe)
        throw std::runtime_error("cannot run: " + commandLine);
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.output.append(buffer.data(), n);
    int status = pclose(pipe);
    // A command ended by a signal has no exit status and is reported as -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

bool haveProgram(const std::string& program)
{
    return runCommand("command -v " + shellQuote(program) + " >/dev/null").exitCode == 0;
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

ScratchDir::ScratchDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "pt-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX inside the buffer, so `pattern` becomes the created path.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a scratch folder");
    path_ = pattern;
}

ScratchDir::~ScratchDir()
{
    namespace fs = std::filesystem;
    std::error_code ignored;
    // Folders a test made read-only must become writable again to be removed.
    for (auto it = fs::recursive_directory_iterator(path_, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

}  // namespace pt::test
