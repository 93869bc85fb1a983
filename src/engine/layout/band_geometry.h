#pragma once
// Where the objects of one printed band end up: alignment inside the band, growth of
// stretching objects, shifting of the objects below them and the band's final height.
// Pure geometry on band-relative rectangles, so it is tested without a template.

#include "engine/prepared/prepared_report.h"

#include <optional>
#include <vector>

namespace pt::engine::layout {

enum class StretchKind { None, ActualHeight, MaxHeight };
enum class ShiftKind { Always, WhenOverlapped, Never };
enum class BandAlign { None, Left, Right, Center, Width, Client, Bottom };

struct PlacedObject {
    Rect box;  // band-relative; updated in place
    StretchKind stretch = StretchKind::None;
    ShiftKind shift = ShiftKind::Always;
    BandAlign align = BandAlign::None;
    double wantedHeight = 0;  // height the content needs (ActualHeight objects)
};

// Places the objects horizontally by their Align (left and right ones stack from the
// band's edges inwards, Width and Client take what is left between them).
void alignHorizontally(std::vector<PlacedObject>& objects, double bandWidth);

// Grows (or shrinks) ActualHeight objects to their wanted height, shifts the objects
// below by the change above them and answers the band's height: the design height,
// or for a stretched band the bottom of its lowest object. MaxHeight objects then
// reach to the band's bottom, and Bottom- and Client-aligned ones follow the height.
// A script may give the stretched band another height (`given`): they follow that one.
double stretchBand(std::vector<PlacedObject>& objects, double designHeight, bool stretched,
                   std::optional<double> given = std::nullopt);

}  // namespace pt::engine::layout
