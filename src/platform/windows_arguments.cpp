#include "platform/windows_arguments.h"

namespace pt::platform {

namespace {

bool isSeparator(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x01 && byte <= 0x20;
}

}  // namespace

std::vector<std::string> splitWindowsCommandLine(std::string_view commandLine)
{
    std::vector<std::string> arguments;
    std::string current;
    bool quoting = false;
    auto finish = [&] {
        if (!current.empty())
            arguments.push_back(std::move(current));
        current.clear();
    };
    for (char c : commandLine) {
        if (c == '"')
            quoting = !quoting;
        else if (!quoting && isSeparator(c))
            finish();
        else
            current.push_back(c);
    }
    finish();
    if (!arguments.empty())
        arguments.erase(arguments.begin());
    return arguments;
}

}  // namespace pt::platform
