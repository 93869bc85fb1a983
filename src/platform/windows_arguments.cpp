/*
 * Turns the Windows process command line into arguments. utf16ToUtf8 converts the UTF-16 text, and
 * splitWindowsCommandLine splits it by the quote-toggle rule and drops the program path.
 */
#include "platform/windows_arguments.h"

#include "base/encoding.h"

namespace pt::platform {

namespace {

bool isSeparator(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    // Every control byte and the space separate arguments; UTF-8 multi-byte sequences use only
    // bytes of 0x80 and above, so they never separate.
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
    // Example: prog "a b"c "" gives "a bc", because the quote toggles inside a word and the empty
    // "" is dropped; prog is then removed.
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

std::string utf16ToUtf8(std::u16string_view text)
{
    std::string utf8;
    // One byte per UTF-16 unit is a lower bound on the UTF-8 size.
    utf8.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t unit = text[i];
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            appendUtf8(utf8, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else {
            appendUtf8(utf8, unit);  // an unpaired surrogate too: ED A0..BF xx
        }
    }
    return utf8;
}

}  // namespace pt::platform
