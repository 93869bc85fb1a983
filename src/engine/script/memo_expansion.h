#pragma once
// A memo's text with its [ ... ] expressions replaced by their formatted values.
// The text is split once (compileMemo) so the layout can find the aggregates of a memo
// and expand it for every row without parsing again.

#include "engine/core/display_format.h"
#include "engine/core/variant.h"
#include "engine/format/format_settings.h"
#include "engine/script/ast.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pt::engine::script {

class Interpreter;

struct MemoPart {
    std::string text;                           // literal text, or the expression's source
    ExprPtr expr;                               // null for literal text
    std::optional<DisplayFormat> inlineFormat;  // "[expr #n%2.2n]"
};

struct CompiledMemo {
    std::vector<MemoPart> parts;
    std::size_t expressionCount() const;
};

// Splits `text` at the delimiters ("[,]" or another "open,close" pair). An opening
// delimiter inside a string literal of the expression does not end it; nested
// brackets (Report.Variables['x'], sets [1,2]) are balanced. Raises SyntaxError for an
// expression that does not parse; text without a closing delimiter stays literal.
CompiledMemo compileMemo(std::string_view text, std::string_view delimiters = "[,]");

struct MemoFormatting {
    DisplayFormat format;                // the memo's DisplayFormat
    std::vector<DisplayFormat> formats;  // the memo's Formats collection, one per expression
    bool hideZeros = false;
};

struct MemoResult {
    std::string text;
    Variant value;  // value of the last expression (the memo's Value); null when none
    // When the text is that one value alone (one expression, nothing but blanks around
    // it): the format it was shown in.
    std::optional<DisplayFormat> soleFormat;
};

// Evaluates every expression in order and formats it: the expression's own inline
// format, else its Formats entry, else the memo's DisplayFormat.
MemoResult expandMemo(const CompiledMemo& memo, const MemoFormatting& formatting, Interpreter& interpreter);

// One value as a memo shows it: under a display format (Kind and FormatStr, the format
// record's separators unless the format names its own) or, for fkText, the value's
// plain text (numbers with the record's decimal separator). HideZeros turns a zero
// number into "". `now` is the run's instant, whose year a date text without one takes.
std::string formatDisplayValue(const Variant& value, const DisplayFormat& format,
                               const FormatSettings& settings, DateTime now, bool hideZeros = false);

// Index of the first highlight condition that holds with Value bound to `value`;
// nullopt when none holds. Empty conditions never hold.
std::optional<std::size_t> matchHighlight(const std::vector<std::string>& conditions, const Variant& value,
                                          Interpreter& interpreter);

}  // namespace pt::engine::script
