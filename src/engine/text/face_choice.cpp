// The choice of a face among installed ones, the same for every font source.
#include <algorithm>
#include <cstdlib>
#include <tuple>

#include "engine/text/font_source.h"

namespace pt::engine {

namespace {

// Smaller is nearer. Equal distances go to the heavier face for a bold or heavier
// request and to the lighter one otherwise, as in CSS font matching.
int weightDistance(int weight, int wanted)
{
    const int distance = 2 * std::abs(weight - wanted);
    const bool wrongSide = wanted >= 500 ? weight < wanted : weight > wanted;
    return distance + (wrongSide ? 1 : 0);
}

}  // namespace

const InstalledFace* bestFace(const std::vector<InstalledFace>& faces, const std::string& family,
                              const FontRequest& request)
{
    const InstalledFace* best = nullptr;
    std::tuple<int, int, int, int, long> bestScore{};
    for (const InstalledFace& face : faces) {
        const auto at = std::find(face.names.begin(), face.names.end(), family);
        if (at == face.names.end())
            continue;
        // Arial over Arial Narrow for "Arial": Narrow lists "Arial" only as its
        // typographic family.
        const std::tuple score{at == face.names.begin() ? 0 : 1, face.style.italic != request.italic ? 1 : 0,
                               weightDistance(face.style.weight, request.weight),
                               std::abs(face.style.width - request.width), -face.revision};
        if (!best || score < bestScore) {
            best = &face;
            bestScore = score;
        }
    }
    return best;
}

FontFile FontSource::match(const FontRequest& request)
{
    for (const std::string& family : request.families) {
        const std::vector<InstalledFace> faces = facesOfFamily(family);
        if (const InstalledFace* face = bestFace(faces, family, request))
            return face->font;
    }
    return firstFace().value_or(FontFile{});
}

}  // namespace pt::engine
