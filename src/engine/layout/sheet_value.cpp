#include "engine/layout/sheet_value.h"

#include "engine/format/date_time.h"
#include "engine/format/sheet_date_format.h"
#include "engine/format/sheet_number_format.h"

#include <cmath>
#include <cstdint>

namespace pt::engine::layout {

namespace {

// Sheets count 1900 as a leap year: their serial days agree with ours from March 1900.
constexpr double kFirstSheetDay = 61;
// Integers beyond this lose digits as a double.
constexpr double kExactIntegers = 9007199254740992.0;
// General shows longer integers in exponent form; the memo shows every digit.
constexpr double kGeneralIntegerDigits = 1e11;

std::optional<double> numberOf(const Variant& value)
{
    if (value.is<std::int64_t>()) {
        const auto n = value.get<std::int64_t>();
        if (std::abs(double(n)) > kExactIntegers)
            return std::nullopt;
        return double(n);
    }
    if (value.is<double>())
        return value.get<double>();
    if (value.is<Currency>())
        return double(value.get<Currency>().scaled) / double(kCurrencyScale);
    if (value.is<DateTime>())
        return value.get<DateTime>().days;
    return std::nullopt;
}

std::optional<SheetValue> number(double n, std::string format)
{
    if (format.empty() && n == std::trunc(n) && std::abs(n) >= kGeneralIntegerDigits)
        format = "0";
    return SheetValue{n, std::move(format)};
}

std::optional<SheetValue> date(double days, const std::string& pattern, const FormatSettings& settings)
{
    const DateTime when{days};
    if (days < kFirstSheetDay || !isValidDateTime(when))
        return std::nullopt;
    auto code = sheetDateFormat(pattern, settings, decodeTime(when) != TimeOfDay{});
    if (!code)
        return std::nullopt;
    return SheetValue{days, std::move(*code)};
}

}  // namespace

std::optional<SheetValue> sheetValueOf(const Variant& value, const DisplayFormat& format,
                                       const FormatSettings& settings)
{
    const std::optional<double> n = numberOf(value);
    if (!n || !std::isfinite(*n))
        return std::nullopt;
    const bool isDate = value.is<DateTime>();
    switch (format.kind) {
    case DisplayKind::Numeric: {
        std::string code = sheetNumberFormat(format, settings);
        // A format without a sheet form ("%g", "%x") shows what General would not.
        if (code.empty() && !format.formatStr.empty())
            return std::nullopt;
        return number(*n, std::move(code));
    }
    case DisplayKind::DateTime: return date(*n, format.formatStr, settings);
    case DisplayKind::Text: return isDate ? date(*n, {}, settings) : number(*n, {});
    case DisplayKind::Boolean: break;
    }
    return std::nullopt;
}

}  // namespace pt::engine::layout
