#pragma once
// Where installed fonts come from. A source lists the installed faces of a family and
// finds faces that may cover a character; which face a template's family gets is
// decided here, once for every source, from the shared stand-in table. The font library
// loads, measures and checks the faces itself, so layout does not depend on the source.
// CMake picks the system source: fontconfig, or a scan of the Windows font folders.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/family_substitutes.h"
#include "engine/text/installed_face.h"

namespace pt::engine {

class FontSource {
public:
    virtual ~FontSource() = default;

    // The installed faces that name `family` (lower case) among their family names.
    virtual std::vector<InstalledFace> facesOfFamily(const std::string& family) = 0;

    // The first installed face in a fixed order (used when no family of the request is
    // installed); nothing when no font is installed at all.
    virtual std::optional<FontFile> firstFace() = 0;

    // Installed faces that may show `cp`, the nearest to `family` and the style first.
    // The library checks each candidate itself and takes the first that has it.
    virtual std::vector<FontFile> candidatesFor(char32_t cp, std::string_view family, bool bold,
                                                bool italic) = 0;

    // The installed face that best shows the request: the first of its families that is
    // installed, in the nearest slant, weight and width; the file is empty only when no
    // font is installed at all.
    FontFile match(const FontRequest& request);
    FontFile match(std::string_view family, bool bold, bool italic)
    {
        return match(requestFor(family, bold, italic));
    }
    bool hasAnyFont() { return firstFace().has_value(); }
};

// Of `faces`, the one that shows `request` best under the name `family`: a face that has
// the name as its Windows family before one that only shares it as typographic family,
// then the right slant, the nearest weight (heavier for a heavy request, lighter for a
// light one), the nearest width, the later font revision, the earlier in the list.
const InstalledFace* bestFace(const std::vector<InstalledFace>& faces, const std::string& family,
                              const FontRequest& request);

// The source of the system the program is built for.
std::unique_ptr<FontSource> makeSystemFontSource();

}  // namespace pt::engine
