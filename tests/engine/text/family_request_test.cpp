// What a template's family and style ask of the installed faces: the families to try in
// order, and the weight, width and slant of the Windows face.
#include "engine/text/family_substitutes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pt::engine {
namespace {

struct RequestCase {
    const char* family;
    bool bold, italic;
    std::vector<std::string> firstFamilies;
    int weight, width;
    bool wantItalic;
};

TEST(FamilyRequest, StyleOfTheWindowsFaceIsKept)
{
    const std::vector<std::string> narrow{"arial narrow", "liberation sans narrow", "dejavu sans condensed",
                                          "arial"};
    const RequestCase cases[] = {
        {"Arial", false, false, {"arial", "liberation sans", "dejavu sans"}, 400, 100, false},
        {"Arial", true, true, {"arial", "liberation sans"}, 700, 100, true},
        {"Arial Black", false, false, {"arial black", "liberation sans", "arial"}, 900, 100, false},
        {"Arial Black", true, false, {"arial black", "liberation sans"}, 900, 100, false},
        {"Arial Narrow", false, false, narrow, 400, 75, false},
        {"Calibri Light", false, false, {"calibri light", "carlito", "arial"}, 300, 100, false},
        {"Calibri Light", true, false, {"calibri light", "carlito"}, 700, 100, false},
        // Style words at the end of a name the table does not know: the name, the name
        // without them, its stand-in.
        {"Segoe UI Semibold",
         false,
         false,
         {"segoe ui semibold", "segoe ui", "noto sans", "arial"},
         600,
         100,
         false},
        {"Segoe UI Semilight",
         false,
         false,
         {"segoe ui semilight", "segoe ui", "noto sans"},
         350,
         100,
         false},
        {"Segoe UI Black", false, true, {"segoe ui black", "segoe ui", "noto sans"}, 900, 100, true},
        {"Arial Narrow Bold",
         false,
         false,
         {"arial narrow bold", "arial narrow", "liberation sans narrow"},
         700,
         75,
         false},
        {" arial narrow  bold italic",
         false,
         false,
         {"arial narrow  bold italic", "arial narrow"},
         700,
         75,
         true},
        {"Franklin Gothic Medium Cond",
         false,
         false,
         {"franklin gothic medium cond", "franklin gothic", "arial narrow"},
         500,
         75,
         false},
        {"Tw Cen MT Condensed Extra Bold",
         false,
         false,
         {"tw cen mt condensed extra bold", "tw cen mt", "arial narrow", "liberation sans narrow"},
         800,
         75,
         false},
        {"Bahnschrift Semi Condensed",
         false,
         false,
         {"bahnschrift semi condensed", "bahnschrift", "dejavu sans condensed", "arial narrow"},
         400,
         88,
         false},
        // Not style words: a last word that only looks like one, or a name of one word.
        {"Wide Latin", false, false, {"wide latin", "arial"}, 400, 100, false},
        {"Black", false, false, {"black", "arial"}, 400, 100, false},
        {"Some Foundry Face", true, false, {"some foundry face", "arial"}, 700, 100, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.family) + (c.bold ? " bold" : "") + (c.italic ? " italic" : ""));
        const FontRequest request = requestFor(c.family, c.bold, c.italic);
        ASSERT_GE(request.families.size(), c.firstFamilies.size());
        EXPECT_EQ(std::vector(request.families.begin(), request.families.begin() + c.firstFamilies.size()),
                  c.firstFamilies);
        EXPECT_EQ(request.weight, c.weight);
        EXPECT_EQ(request.width, c.width);
        EXPECT_EQ(request.italic, c.wantItalic);
    }
}

}  // namespace
}  // namespace pt::engine
