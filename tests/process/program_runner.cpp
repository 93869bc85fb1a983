/*
 * Runs the built program as a child process and collects what it leaves behind, and reads PDF text
 * through pdftotext. runProgram forks. The child sends standard output and standard error into two
 * files in a scratch folder, sets SIGXFSZ back to its default, applies the optional resource
 * limits and replaces itself with PT_PROGRAM, getting exactly the given environment. The parent
 * waits for the child, records how it ended and its peak memory, then reads both files whole.
 * ProgramResult::lines splits the captured output at CR LF.
 */
#include "process/program_runner.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pt::testing {

namespace fs = std::filesystem;

std::vector<std::string> ProgramResult::lines() const
{
    std::vector<std::string> result;
    std::size_t start = 0;
    // Scans from `start` to each CR LF in turn. For "a\r\nb" this gives {"a", "b"}. For "a\r\n" it
    // gives {"a"}, because `start` then equals the size and the loop ends. Empty output gives no
    // lines.
    while (start < out.size()) {
        const std::size_t end = out.find("\r\n", start);
        if (end == std::string::npos) {
            result.push_back(out.substr(start));
            break;
        }
        result.push_back(out.substr(start, end - start));
        start = end + 2;
    }
    return result;
}

ProgramResult runProgram(const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment, std::size_t fileSizeLimit,
                         std::size_t addressSpaceLimit)
{
    // The capture folder lives until the end of the function, so both files still exist when they
    // are read after the child has ended.
    ScratchDir capture;
    const std::string outFile = capture / "stdout";
    const std::string errFile = capture / "stderr";

    // The program path is argv[0] and also the path that execve runs.
    std::vector<std::string> argStrings{PT_PROGRAM};
    argStrings.insert(argStrings.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envStrings;
    for (const auto& [name, value] : environment)
        envStrings.push_back(name + "=" + value);
    // The pointers point into the strings, so both string vectors must stay alive until execve.
    // The trailing nullptr ends each list as execve requires.
    auto pointers = [](std::vector<std::string>& strings) {
        std::vector<char*> result;
        for (auto& s : strings)
            result.push_back(s.data());
        result.push_back(nullptr);
        return result;
    };
    std::vector<char*> argv = pointers(argStrings);
    // Only the entries built from `environment` reach the child; nothing from this process's
    // environment is inherited.
    std::vector<char*> envp = pointers(envStrings);

    const pid_t pid = ::fork();
    if (pid == 0) {
        // The files are opened in the child, so the parent's descriptors stay as they were. Mode
        // 0600 applies only when the file is created.
        const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, 1);
        ::dup2(err, 2);
        // An ignored signal stays ignored across exec: the program must not depend on a
        // caller that happens to ignore SIGXFSZ.
        ::signal(SIGXFSZ, SIG_DFL);
        if (fileSizeLimit > 0) {
            // Soft and hard limits are equal, so the program cannot raise either one again.
            rlimit limit{fileSizeLimit, fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (addressSpaceLimit > 0) {
            rlimit limit{addressSpaceLimit, addressSpaceLimit};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ProgramResult result;
    int status = 0;
    rusage usage{};
    // If fork fails (pid < 0) or the wait does not return the child, exitCode stays -1 and signal
    // stays 0. On Linux, ru_maxrss is reported in kilobytes.
    if (pid > 0 && ::wait4(pid, &status, 0, &usage) == pid) {
        // A child ended by a signal does not match WIFEXITED, so its exitCode keeps the -1
        // default.
        if (WIFEXITED(status))
            result.exitCode = WEXITSTATUS(status);
        if (WIFSIGNALED(status))
            result.signal = WTERMSIG(status);
        result.peakMemoryKiB = usage.ru_maxrss;
    }
    result.out = readFile(outFile);
    result.err = readFile(errFile);
    return result;
}

std::string pdfText(const std::string& pdf, PdfTextLayout layout)
{
    ScratchDir scratch;
    const std::string text = scratch / "text.txt";
    // Physical maps to -layout, and Raw maps to -raw.
    const char* mode = layout == PdfTextLayout::Raw ? "-raw" : "-layout";
    const std::string command = std::string("pdftotext ") + mode + " " + test::shellQuote(pdf) + " " +
                                test::shellQuote(text) + " 2>/dev/null";
    // Any nonzero status, including a pdftotext that is not installed, returns a marker text.
    // Later `find` assertions then fail and print it.
    if (std::system(command.c_str()) != 0)
        return "<pdftotext failed>";
    return readFile(text);
}

}  // namespace pt::testing
