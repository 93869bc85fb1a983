#pragma once
// Fill, frame and font of template objects, and the colour mapping of the format.

#include "engine/core/drawing_style.h"
#include "engine/core/geometry.h"

#include <cstdint>
#include <string>

namespace pt::engine::model {

// Templates store colours as the platform's TColor integer ($00BBGGRR).
inline constexpr std::int64_t kColorNone = 0x1FFFFFFF;     // transparent
inline constexpr std::int64_t kColorDefault = 0x20000000;  // "the object's default"

// Maps a TColor to a colour: none -> Color::none(), default -> `whenDefault`, system
// colours ($FF0000nn and the negative form) -> the standard Windows palette.
engine::Color colorFromTColor(std::int64_t value, engine::Color whenDefault = engine::Color::none());

// Colour names the scripts and some attributes use ("clRed", "clNone", "clBtnFace",
// "$00FF00", "255"); false when the text is not a colour.
bool parseColor(std::string_view text, engine::Color& out);

enum class FillType { Brush, Gradient, Glass };
enum class GradientStyle { Horizontal, Vertical, Elliptic, Rectangle, VertCenter, HorizCenter };

struct Fill {
    FillType type = FillType::Brush;
    engine::Color backColor = engine::Color::none();  // Color / Fill.BackColor
    engine::Color foreColor = engine::Color::rgb(0, 0, 0);
    // Gradient fills: from startColor to endColor.
    GradientStyle gradientStyle = GradientStyle::Horizontal;
    engine::Color startColor = engine::Color::rgb(255, 255, 255);
    engine::Color endColor = engine::Color::rgb(0, 0, 0);
};

// The frame uses engine::Frame directly: side flags from Frame.Typ (1 left, 2 right,
// 4 top, 8 bottom), Frame.Width/Color/Style copied to every side and then overridden by
// Frame.LeftLine.* and the like, Frame.DropShadow/ShadowWidth/ShadowColor.
// For a line view the frame's leftLine holds the stroke the line is drawn with.
using engine::Frame;

// Fonts use engine::FontSpec: Font.Height (negative pixels at 96 dpi) or Font.Size
// become points; Font.Style bits 1 bold, 2 italic, 4 underline, 8 strike-out.
using engine::FontSpec;

}  // namespace pt::engine::model
