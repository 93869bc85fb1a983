#pragma once
// A font source over folders of font files, read with FreeType: the Windows font folders
// on Windows, any folder in tests. A family is looked up by its own name first, then by
// its stand-in, then among common defaults; within a family the nearest style wins.

#include "engine/text/font_source.h"

#include <string>
#include <vector>

namespace pt::engine {

class FontFolderSource : public FontSource {
public:
    // Scans every font file directly inside the folders (in order; missing ones are
    // skipped). File names are sorted so that the choice does not depend on the order
    // the file system lists them in.
    explicit FontFolderSource(const std::vector<std::string>& folders);

    FontFile match(std::string_view family, bool bold, bool italic) override;
    std::vector<FontFile> candidatesFor(char32_t cp, std::string_view family, bool bold,
                                        bool italic) override;

    // The faces found, for diagnostics and tests.
    std::size_t faceCount() const { return faces_.size(); }

private:
    struct Face {
        FontFile font;
        std::vector<std::string> names;  // lower case, the Windows family first
        bool bold = false;
        bool italic = false;
    };
    const Face* bestOfFamily(std::string_view family, bool bold, bool italic) const;

    std::vector<Face> faces_;
};

}  // namespace pt::engine
