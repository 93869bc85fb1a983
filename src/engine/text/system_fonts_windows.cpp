// The system font source on Windows: the fonts installed in the Windows font folder and
// in the user's own font folder, read with FreeType like any other font file.
#include "engine/text/font_folder_source.h"

#include <cstdlib>

namespace pt::engine {

namespace {

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

}  // namespace

std::unique_ptr<FontSource> makeSystemFontSource()
{
    std::vector<std::string> folders;
    std::string windows = environment("WINDIR");
    if (windows.empty())
        windows = environment("SystemRoot");
    folders.push_back((windows.empty() ? std::string("C:\\Windows") : windows) + "\\Fonts");
    if (const std::string local = environment("LOCALAPPDATA"); !local.empty())
        folders.push_back(local + "\\Microsoft\\Windows\\Fonts");
    return std::make_unique<FontFolderSource>(folders);
}

}  // namespace pt::engine
