/*
 * Lays out the objects of one printed band in band-relative coordinates. alignHorizontally fixes x
 * and width from each object's alignment. stretchBand then visits the objects top-down by designed
 * position, moving each by the growth of the objects above it and sizing ActualHeight ones. From
 * that it derives the band's height, which MaxHeight, Bottom and Client objects then follow.
 */
#include "engine/layout/band_geometry.h"

#include <algorithm>
#include <numeric>

namespace pt::engine::layout {

namespace {

constexpr double kEpsilon = kLayoutEpsilon;

// Rectangles that only touch, or overlap by less than the epsilon, do not count as overlapping.
bool overlapsHorizontally(const Rect& a, const Rect& b)
{
    return a.x < b.right() - kEpsilon && b.x < a.right() - kEpsilon;
}

}  // namespace

void alignHorizontally(std::vector<PlacedObject>& objects, double bandWidth)
{
    // Left objects stack from 0 in list order and Right ones from bandWidth in reverse order: in a
    // band 100 wide, Left widths 20 and 30 take x 0 and 20, leaving left at 50.
    double left = 0, right = bandWidth;
    for (auto& o : objects) {
        if (o.align == BandAlign::Left) {
            o.box.x = left;
            left += o.box.w;
        }
    }
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        if (it->align == BandAlign::Right) {
            right -= it->box.w;
            it->box.x = right;
        }
    }
    for (auto& o : objects) {
        switch (o.align) {
        // Center ignores the stacks and centres on the whole band width.
        case BandAlign::Center: o.box.x = (bandWidth - o.box.w) / 2; break;
        case BandAlign::Width:
        case BandAlign::Client:
            o.box.x = left;
            // Width and Client fill the gap between the two stacks, and get width 0 when the
            // stacks overlap; several of them all take the same span.
            o.box.w = std::max(0.0, right - left);
            break;
        default: break;
        }
    }
}

double stretchBand(std::vector<PlacedObject>& objects, double designHeight, bool stretched,
                   std::optional<double> given)
{
    const std::size_t n = objects.size();
    // Shifts are measured against the designed rectangles, not against positions already moved in
    // this call.
    std::vector<Rect> design(n);
    for (std::size_t i = 0; i < n; ++i)
        design[i] = objects[i].box;

    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    // The stable sort keeps list order for objects with the same top.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return design[a].y < design[b].y; });

    if (stretched) {
        // Objects are visited from the top, so every object above has its final place.
        for (std::size_t i : order) {
            auto& o = objects[i];
            if (o.shift != ShiftKind::Never) {
                bool found = false;
                double shift = 0;
                for (std::size_t j : order) {
                    // Only objects whose designed bottom is at or above this object's designed top
                    // count as above it.
                    if (j == i || design[j].bottom() > design[i].y + kEpsilon)
                        continue;
                    if (o.shift == ShiftKind::WhenOverlapped && !overlapsHorizontally(design[i], design[j]))
                        continue;
                    const double delta = objects[j].box.bottom() - design[j].bottom();
                    // The shift is the largest change of any object above: growths of 10 and 4
                    // give 10. Starting from the first change rather than 0 lets a shrink above
                    // move the object up; nothing above gives 0.
                    shift = found ? std::max(shift, delta) : delta;
                    found = true;
                }
                o.box.y = design[i].y + shift;
            }
            // The new height is set after the move, so this object's own growth shifts the objects
            // visited after it.
            if (o.stretch == StretchKind::ActualHeight)
                o.box.h = o.wantedHeight;
        }
    }

    double height = designHeight;
    if (stretched) {
        // A MaxHeight object counts with its designed height: it never shrinks below
        // it, it only grows to the band's bottom.
        height = 0;
        // Bottom and Client objects follow the band's height rather than setting it, so only the
        // others count here.
        for (const auto& o : objects)
            if (o.align != BandAlign::Bottom && o.align != BandAlign::Client)
                height = std::max(height, o.box.bottom());
        // With no object that sets the height, the design height stays.
        if (n == 0 || std::all_of(objects.begin(), objects.end(), [](const PlacedObject& o) {
                return o.align == BandAlign::Bottom || o.align == BandAlign::Client;
            }))
            height = designHeight;
    }
    // A given height wins whether or not the band is stretched.
    if (given)
        height = *given;
    if (stretched) {
        for (auto& o : objects)
            if (o.stretch == StretchKind::MaxHeight)
                o.box.h = std::max(o.box.h, height - o.box.y);
    }
    for (auto& o : objects) {
        if (o.align == BandAlign::Bottom)
            o.box.y = height - o.box.h;
        else if (o.align == BandAlign::Client) {
            o.box.y = 0;
            o.box.h = height;
        }
    }
    return height;
}

}  // namespace pt::engine::layout
