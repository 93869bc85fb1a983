#pragma once
// What a font file face is called and how it looks, read once per face file, so that
// the document can name the face the layout actually drew with.

#include "engine/prepared/prepared_report.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

struct FT_LibraryRec_;

namespace pt::engine::html {

struct FaceStyle {
    std::string family;  // the file's family name ("Liberation Sans Narrow"); empty if unreadable
    bool bold = false;
    bool italic = false;
};

class FaceNames {
public:
    FaceNames();
    ~FaceNames();
    FaceNames(const FaceNames&) = delete;
    FaceNames& operator=(const FaceNames&) = delete;

    // The face's family and style, synthetic emboldening and slanting included. A file
    // that cannot be read leaves the family empty and takes the style from the
    // PostScript name ("LiberationSans-BoldItalic").
    // The reference holds until the next call.
    const FaceStyle& style(const FaceRef& face);

private:
    FaceStyle read(const FaceRef& face);

    struct LibraryDeleter {
        void operator()(FT_LibraryRec_* library) const;
    };
    std::unique_ptr<FT_LibraryRec_, LibraryDeleter> library_;
    std::map<std::string, FaceStyle> byFile_;  // by file|index
    struct Last {
        FaceRef face;
        FaceStyle style;
    };
    std::optional<Last> last_;
};

}  // namespace pt::engine::html
