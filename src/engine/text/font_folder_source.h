#pragma once
// A font source over folders of font files, read with FreeType: the Windows font folders
// on Windows, any folder in tests.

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

    std::vector<InstalledFace> facesOfFamily(const std::string& family) override;
    std::optional<FontFile> firstFace() override;
    std::vector<FontFile> candidatesFor(char32_t cp, std::string_view family, bool bold,
                                        bool italic) override;

    // The faces found, for diagnostics and tests.
    std::size_t faceCount() const { return faces_.size(); }

private:
    std::vector<InstalledFace> faces_;
};

}  // namespace pt::engine
