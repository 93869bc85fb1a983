#pragma once
// The pictures of a sheet: each at its place over the cells, anchored to the cells its
// corners fall in, and the image files they show, each kept once.

#include "engine/export/xlsx/sheet_grid.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace pt::engine::xlsx {

struct DrawingAnchor {
    std::size_t page = 0;
    double left = 0, right = 0;  // px on the page
    // Report rows its top and bottom fall in, and how far into them (px).
    std::size_t topRow = 0, bottomRow = 0;
    double topOffset = 0, bottomOffset = 0;
    double height = 0;      // px
    std::size_t image = 0;  // index in images()
    std::string description;
};

class SheetDrawings {
public:
    // Index of the PNG file `bytes`; equal files share one.
    std::size_t addImage(std::string bytes);
    void add(DrawingAnchor anchor) { anchors_.push_back(std::move(anchor)); }

    // The drawing part of the sheet holding pages [firstPage, endPage) from report row
    // `firstRow` on, and the images it shows (relationship n + 1 is used[n]); empty
    // when none of its pages has a picture.
    struct Part {
        std::string xml;
        std::vector<std::size_t> used;
    };
    Part part(std::size_t firstPage, std::size_t endPage, std::size_t firstRow, const Axis& columns) const;

    const std::vector<std::string>& images() const { return images_; }

private:
    std::vector<DrawingAnchor> anchors_;
    std::vector<std::string> images_;
    std::unordered_map<std::string, std::size_t> imageIndex_;
};

}  // namespace pt::engine::xlsx
