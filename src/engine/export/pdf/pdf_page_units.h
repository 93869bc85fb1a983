#pragma once
// The unit a page is written in. PDF/A-2 keeps every page boundary within 14,400
// units a side (200 inches, about 5.08 m, in the default unit of one point). A larger
// page declares /UserUnit n, n points to the unit, and gives its boxes and content in
// that unit, so it keeps its physical size.

#include "engine/prepared/prepared_report.h"

namespace pt::engine::pdf {

inline constexpr double kLargestPageUnits = 14400;

struct PageUnits {
    double userUnit = 1;           // points a unit; 1 writes no /UserUnit
    double width = 0, height = 0;  // the page in units
    // Units a page pixel (1/96 inch).
    double perPx() const { return kPtPerPx / userUnit; }
};

// 1 for a page within the limit; otherwise the smallest n, to six decimals, that brings
// both sides within it.
PageUnits pageUnitsOf(const PreparedPage& page);

}  // namespace pt::engine::pdf
