#pragma once
// Builds prepared reports by hand for the PDF tests and the benchmark: fonts found with
// fontconfig, text shaped with HarfBuzz the way the layout stage does it.

#include "engine/prepared/prepared_report.h"

#include <memory>
#include <string>

namespace pt::engine::testing {

// A face for a family and style; the test is skipped by the caller when none exists.
std::shared_ptr<const FaceRef> findFace(const std::string& family, bool bold = false, bool italic = false);

// One shaped run starting at pen position (x, baseline), page px.
GlyphRun shapeRun(const std::string& text, const std::shared_ptr<const FaceRef>& face, double sizePt,
                  double x, double baseline, Color color = Color::rgb(0, 0, 0));

// Ascender of the face at the size, px.
double ascent(const FaceRef& face, double sizePt);

// A text item whose lines (split at "\n") start at the box's top-left plus a gap of 2.
PreparedItem textItem(const std::string& name, Rect box, const std::string& text,
                      const std::shared_ptr<const FaceRef>& face, double sizePt = 10,
                      Color color = Color::rgb(0, 0, 0));

}  // namespace pt::engine::testing
