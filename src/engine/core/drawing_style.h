#pragma once
// How things are drawn, as the template states it and the prepared pages keep it:
// colours, strokes, frames, fonts, alignments, shapes and check marks.

#include <cstdint>
#include <string>

namespace pt::engine {

struct Color {
    std::uint8_t r = 0, g = 0, b = 0;
    std::uint8_t a = 255;  // 0: none (transparent); nothing else is used
    bool isNone() const { return a == 0; }
    static Color none() { return {0, 0, 0, 0}; }
    static Color rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return {r, g, b, 255}; }
    friend bool operator==(const Color&, const Color&) = default;
};

enum class LineStyle { Solid, Dash, Dot, DashDot, DashDotDot, Double };

struct Stroke {
    double width = 1;  // px
    Color color = Color::rgb(0, 0, 0);
    LineStyle style = LineStyle::Solid;
};

// The frame around an item's box; a side is drawn when its flag is set.
struct Frame {
    bool left = false, top = false, right = false, bottom = false;
    Stroke leftLine, topLine, rightLine, bottomLine;
    double shadowWidth = 0;  // drop shadow, 0 when none
    Color shadowColor = Color::rgb(0, 0, 0);
    bool any() const { return left || top || right || bottom; }
};

enum class HAlign { Left, Right, Center, Justify };
enum class VAlign { Top, Bottom, Center };

// A font as the template asks for it (family, points, style, colour).
struct FontSpec {
    std::string family = "Arial";
    double size = 10;  // points
    bool bold = false, italic = false, underline = false, strikeout = false;
    Color color = Color::rgb(0, 0, 0);
    int charset = 1;  // DEFAULT_CHARSET
};

enum class ShapeKind { Rectangle, RoundRectangle, Ellipse, Triangle, Diamond, Diagonal1, Diagonal2 };

enum class CheckStyle { Cross, Check, LineCross, Plus };

}  // namespace pt::engine
