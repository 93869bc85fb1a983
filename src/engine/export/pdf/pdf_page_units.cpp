#include "engine/export/pdf/pdf_page_units.h"

#include <algorithm>
#include <cmath>

namespace pt::engine::pdf {

PageUnits pageUnitsOf(const PreparedPage& page)
{
    const double widthPt = page.widthPx() * kPtPerPx;
    const double heightPt = page.heightPx() * kPtPerPx;
    const double largest = std::max(widthPt, heightPt);
    // Judged as written, to four decimals: 5080 mm is 14400 pt, not a hair more.
    if (!(std::round(largest * 1e4) / 1e4 > kLargestPageUnits))
        return {1, widthPt, heightPt};
    // Rounded up, so that the sides come out at the limit or below it.
    constexpr double kSteps = 1e6;
    const double userUnit = std::ceil(largest / kLargestPageUnits * kSteps) / kSteps;
    return {userUnit, widthPt / userUnit, heightPt / userUnit};
}

}  // namespace pt::engine::pdf
