#pragma once
// Typed properties from an object's decoded attributes. Each reader starts from the
// values already in the target (defaults, or what a parent or style gave) and changes
// only what the attributes name; unreadable values keep what was there.

#include "engine/model/appearance.h"
#include "engine/model/band.h"
#include "engine/model/object.h"
#include "engine/model/page.h"
#include "engine/model/report.h"
#include "engine/model/view.h"

#include <optional>
#include <string>
#include <string_view>

namespace pt::engine::model {

// Attribute lookups under a prefix ("Highlight." for "Highlight.Font.Name").
class PropertyReader {
public:
    explicit PropertyReader(const Attributes& attributes, std::string prefix = {})
        : attributes_(attributes), prefix_(std::move(prefix))
    {
    }

    PropertyReader sub(std::string_view prefix) const
    {
        return PropertyReader(attributes_, prefix_ + std::string(prefix));
    }

    const std::string* raw(std::string_view name) const;
    bool has(std::string_view name) const { return raw(name) != nullptr; }

    void text(std::string_view name, std::string& out) const;
    void number(std::string_view name, double& out) const;
    void integer(std::string_view name, int& out) const;
    void boolean(std::string_view name, bool& out) const;
    void color(std::string_view name, engine::Color& out, engine::Color whenDefault) const;

private:
    const Attributes& attributes_;
    std::string prefix_;
};

// Font.* (Name, Size or Height, Style, Color, Charset); answers whether any was present.
bool readFont(const PropertyReader& reader, FontSpec& font);
// Frame.* with its per-side lines and drop shadow.
void readFrame(const PropertyReader& reader, Frame& frame);
// Color, FillType and Fill.*.
void readFill(const PropertyReader& reader, Fill& fill);
// A display format: Kind, FormatStr, DecimalSeparator, ThousandSeparator.
void readDisplayFormat(const PropertyReader& reader, engine::DisplayFormat& format);

// Highlight attributes (Condition, ApplyFont, Font.*, Color/Fill.*, Frame.*, Visible)
// under the reader's prefix.
void readHighlight(const PropertyReader& reader, Highlight& highlight);

// Resolves a font as the platform does: the object starts with its parent's font, takes
// a style's font when it names one, then its own Font.* attributes. ParentFont, when not
// written, is true only when the object set no font of its own.
void resolveFont(const PropertyReader& reader, const FontSpec& parentFont, const Style* style,
                 bool& parentFontFlag, FontSpec& font);

void readViewProperties(const Attributes& attributes, const FontSpec& parentFont, const Style* style,
                        View& view);
void readBandProperties(const Attributes& attributes, const FontSpec& pageFont, Band& band);
void readPageProperties(const Attributes& attributes, Page& page);
void readReportProperties(const Attributes& attributes, Report& report);
void readStyleProperties(const Attributes& attributes, Style& style);

}  // namespace pt::engine::model
