// Lays out the memo texts of the real templates with their own fonts: every character
// must find a glyph, and clipped text must stay in its box.

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/encoding.h"
#include "base/strings.h"
#include "engine/text/text_layouter.h"
#include "support/missing_tool.h"

namespace pt::engine {
namespace {

namespace fs = std::filesystem;

// Reads a numeric attribute, returning `fallback` when it is absent or empty. Commas become dots
// so that a value such as "10,5" parses as 10.5. Text that strtod cannot parse yields 0, not the
// fallback.
double number(const pugi::xml_node& node, const char* name, double fallback)
{
    const pugi::xml_attribute a = node.attribute(name);
    if (!a)
        return fallback;
    std::string v = a.value();
    for (char& c : v)
        if (c == ',')
            c = '.';
    return v.empty() ? fallback : std::strtod(v.c_str(), nullptr);
}

TEST(CorpusText, EveryMemoCharacterFindsAGlyph)
{
    const fs::path corpus = PT_CORPUS_DIR;
    if (!fs::is_directory(corpus))
        PT_MISSING() << "no corpus at " << corpus;
    FontLibrary fonts;
    TextLayouter layouter(fonts);
    int memos = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        // Only .fr3 template files are read, and a file that fails to load as XML is skipped.
        if (entry.path().extension() != ".fr3")
            continue;
        pugi::xml_document doc;
        if (!doc.load_file(entry.path().c_str()))
            continue;
        for (const pugi::xpath_node& x : doc.select_nodes("//TfrxMemoView")) {
            const pugi::xml_node memo = x.node();
            std::string text = memo.attribute("Text").value();
            if (text.empty())
                continue;
            // Text that is not valid UTF-8 is converted from the code page of the memo's
            // Font.Charset (1 when absent). When that charset maps to code page 0, 1252 is used.
            if (!isValidUtf8(text)) {
                const int codePage = codePageOfCharset(static_cast<int>(number(memo, "Font.Charset", 1)));
                text = codePageToUtf8(text, codePage ? codePage : 1252);
            }
            TextStyle style;
            style.font.family = memo.attribute("Font.Name") ? memo.attribute("Font.Name").value() : "Arial";
            // Without Font.Size, the negative Font.Height is scaled by 72/96: the default -13
            // gives 9.75.
            style.font.size = memo.attribute("Font.Size") ? number(memo, "Font.Size", 10)
                                                          : -number(memo, "Font.Height", -13) * 72 / 96;
            // Bit 1 of Font.Style is bold and bit 2 is italic.
            const int bits = static_cast<int>(number(memo, "Font.Style", 0));
            style.font.bold = bits & 1;
            style.font.italic = bits & 2;
            // The box sits at the origin with the memo's own width and height (100 by 20 when
            // absent), so glyph positions compare directly against it.
            const Rect box{0, 0, number(memo, "Width", 100), number(memo, "Height", 20)};
            SCOPED_TRACE(entry.path().filename().string() + " " + memo.attribute("Name").value());
            const TextLayout laid = layouter.layout(text, style, box);
            ++memos;
            for (const auto& line : laid.lines)
                for (const auto& run : line.runs)
                    for (const auto& g : run.glyphs) {
                        const std::string_view characters = run.textOf(g);
                        // Spaces, no-break spaces (UTF-8 C2 A0) and the UTF-8 replacement
                        // character need no real glyph, so they are skipped.
                        if (characters.find_first_not_of(" \xC2\xA0") == std::string::npos ||
                            characters == "\xEF\xBF\xBD")
                            continue;
                        // A glyph id of 0 means the face and its fallbacks had no glyph for these
                        // characters.
                        EXPECT_NE(g.id, 0u) << "no glyph for '" << characters << "' in " << style.font.family;
                        // Each glyph must start and end inside the box horizontally, allowing 1e-6
                        // for rounding.
                        EXPECT_GE(g.x, box.x - 1e-6);
                        EXPECT_LE(g.x + g.advance, box.right() + 1e-6);
                    }
        }
    }
    // At least one memo must have been laid out, so a corpus with no usable memos cannot pass
    // unnoticed.
    EXPECT_GT(memos, 0);
}

}  // namespace
}  // namespace pt::engine
