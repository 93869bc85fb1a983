#pragma once
// The one table of stand-ins for the Windows families, shared by every font source: a
// family missing on the system is looked for under the name of a free family of the
// same shape, with the weight and width of the Windows face, so that the same font
// files give the same choice on Linux and on Windows.

#include <string>
#include <string_view>
#include <vector>

namespace pt::engine {

// What a template's family and style ask of the installed faces.
struct FontRequest {
    // Lower case, tried in order: the family itself (and without its style words), its
    // stand-in, the narrow defaults for a narrow request, the common defaults.
    std::vector<std::string> families;
    int weight = 400;  // OS/2 weight class: 400 regular, 700 bold, 900 black
    int width = 100;   // percent of the normal width
    bool italic = false;
    bool bold() const { return weight >= 600; }
};

// The request for a template's family and style: the family's stand-in gives the weight
// and width of the Windows face; a name that ends in style words ("Segoe UI Black") asks
// for its family without them, in the style they name. The bold bit asks for at least
// bold, the italic bit for italic.
FontRequest requestFor(std::string_view family, bool bold, bool italic);

// The free family used in place of a Windows family ("Arial" -> "Liberation Sans"); the
// name itself, trimmed and without a leading '@', when no stand-in is known.
std::string substituteFamily(std::string_view family);

// Families tried, in order, when neither the asked family nor its stand-in is installed:
// the Windows default face and its free twin, then the free faces systems carry.
const std::vector<std::string>& defaultFamilies();
// Tried before those for a narrow request: the narrow twins of the default face.
const std::vector<std::string>& narrowDefaultFamilies();

}  // namespace pt::engine
