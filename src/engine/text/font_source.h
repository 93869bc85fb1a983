#pragma once
// Where installed fonts come from. The font library asks a source for the file of a
// family and style and for faces that may cover a character; it loads, measures and
// checks them itself, so layout does not depend on the source. CMake picks the system
// source: fontconfig, or a scan of the Windows font folders.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pt::engine {

// One face in a font file (a collection holds several, told apart by index).
struct FontFile {
    std::string file;
    int index = 0;
    bool operator==(const FontFile&) const = default;
};

class FontSource {
public:
    virtual ~FontSource() = default;

    // The installed face that best shows `family` (as the template names it) in the
    // style; the file is empty only when no font is installed at all.
    virtual FontFile match(std::string_view family, bool bold, bool italic) = 0;

    // Installed faces that may show `cp`, the nearest to `family` and the style first.
    // The library checks each candidate itself and takes the first that has it.
    virtual std::vector<FontFile> candidatesFor(char32_t cp, std::string_view family, bool bold,
                                                bool italic) = 0;
};

// The source of the system the program is built for.
std::unique_ptr<FontSource> makeSystemFontSource();

// The free family used in place of a Windows family ("Arial" -> "Liberation Sans"); the
// name itself, trimmed and without a leading '@', when no stand-in is known.
std::string substituteFamily(std::string_view family);

}  // namespace pt::engine
