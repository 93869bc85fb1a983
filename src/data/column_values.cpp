/*
 * Converts SQLite result cells into engine Variants and maps declared column types or storage
 * classes to engine FieldTypes. columnValue coerces a cell toward the requested FieldType only
 * when its storage class fits, and otherwise falls back to the raw storage value. Dates become
 * fractional day counts whose day 0 is 1899-12-30, with the time of day as the fraction.
 * parseIsoDateTime accepts "YYYY-MM-DD" with an optional " " or "T" time part, or a bare time.
 */
#include "data/column_values.h"

#include "base/strings.h"

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <string>

namespace pt::data {
namespace {

using engine::FieldType;

bool contains(std::string_view upper, std::string_view part)
{
    return upper.find(part) != std::string_view::npos;
}

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
long long daysFromCivil(long long y, unsigned m, unsigned d)
{
    // Treating January and February as months of the previous year puts any leap day at the end of
    // the counted year. Tracing 1970-01-01 gives y=1969, era=4, yoe=369, doy=306, doe=135080, and
    // 584388+135080-719468 = 0.
    y -= m <= 2;
    // This floors the division for negative years, so every era starts on a multiple of 400.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// Added to a 1970-based day count, this shifts day 0 to 1899-12-30, so 1970-01-01 becomes 25569.
constexpr long long kDaysFrom1899To1970 = 25569;
// Subtracting this from a Julian day puts it on the same scale, so 2415018.5 maps to 0.0.
constexpr double kJulianDayOf1899_12_30 = 2415018.5;

// On success exactly `digits` characters are consumed. On failure `pos` is left unchanged.
bool readNumber(std::string_view text, std::size_t& pos, std::size_t digits, int& out)
{
    if (pos + digits > text.size())
        return false;
    auto [ptr, ec] = std::from_chars(text.data() + pos, text.data() + pos + digits, out);
    if (ec != std::errc() || ptr != text.data() + pos + digits)
        return false;
    pos += digits;
    return true;
}

bool expect(std::string_view text, std::size_t& pos, char c)
{
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

// "HH:MM[:SS[.fff]]" from `pos` to the end, as a fraction of a day.
std::optional<double> parseTime(std::string_view text, std::size_t pos)
{
    int hour = 0, minute = 0, second = 0;
    if (!readNumber(text, pos, 2, hour) || !expect(text, pos, ':') || !readNumber(text, pos, 2, minute))
        return std::nullopt;
    double fraction = 0;
    if (expect(text, pos, ':')) {
        if (!readNumber(text, pos, 2, second))
            return std::nullopt;
        if (expect(text, pos, '.')) {
            double scale = 0.1;
            const std::size_t start = pos;
            // Any number of fractional digits is accepted, and each digit weighs a tenth of the
            // one before it.
            while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
                fraction += (text[pos] - '0') * scale;
                scale /= 10;
                ++pos;
            }
            if (pos == start)
                return std::nullopt;
        }
    }
    // The time must run to the end of the text. For example, "12:30" gives 45000/86400, about
    // 0.5208.
    if (pos != text.size() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    return (hour * 3600.0 + minute * 60.0 + second + fraction) / 86400.0;
}

std::string columnText(sqlite3_stmt* stmt, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    // A null pointer, as for SQL NULL, gives an empty string. Bytes are read after the text so
    // that the length matches the UTF-8 form.
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)))
                : std::string();
}

std::optional<bool> booleanOfText(std::string_view text)
{
    if (equalsIgnoreCase(text, "true") || equalsIgnoreCase(text, "t") || equalsIgnoreCase(text, "yes") ||
        equalsIgnoreCase(text, "y") || text == "1")
        return true;
    if (equalsIgnoreCase(text, "false") || equalsIgnoreCase(text, "f") || equalsIgnoreCase(text, "no") ||
        equalsIgnoreCase(text, "n") || text == "0")
        return false;
    return std::nullopt;
}

// This is the fallback used when the requested type does not fit the cell. It keeps the value in
// its native storage class, and BLOBs become engine::Blob.
engine::Variant storageValue(sqlite3_stmt* stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL: return {};
    case SQLITE_INTEGER:
        return engine::Variant(static_cast<std::int64_t>(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT: return engine::Variant(sqlite3_column_double(stmt, column));
    case SQLITE_TEXT: return engine::Variant(columnText(stmt, column));
    default: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, column));
        const auto size = static_cast<std::size_t>(sqlite3_column_bytes(stmt, column));
        return engine::Variant(engine::Blob{data ? std::string(data, size) : std::string()});
    }
    }
}

}  // namespace

FieldType fieldTypeOfDeclaration(std::string_view declared)
{
    // A size suffix is dropped before matching, so "varchar(20)" becomes "VARCHAR" and maps to
    // String.
    std::string upper = toUpperAscii(trimView(declared));
    if (const auto paren = upper.find('('); paren != std::string::npos)
        upper = std::string(trimView(std::string_view(upper).substr(0, paren)));
    if (upper.empty())
        return FieldType::Unknown;
    if (upper == "BOOLEAN" || upper == "BOOL" || upper == "BIT" || upper == "LOGICAL")
        return FieldType::Boolean;
    if (upper == "DATE" || upper == "DATETIME" || upper == "TIMESTAMP" || upper == "TIME" ||
        upper == "SMALLDATETIME")
        return FieldType::DateTime;
    if (upper == "MONEY" || upper == "SMALLMONEY" || upper == "CURRENCY")
        return FieldType::Currency;
    if (upper == "NUMERIC" || upper == "DECIMAL" || upper == "NUMBER")
        return FieldType::Float;
    // SQLite's own affinity rules for everything else.
    if (contains(upper, "INT"))
        return FieldType::Integer;
    if (contains(upper, "CHAR") || contains(upper, "CLOB") || contains(upper, "TEXT") ||
        contains(upper, "STRING") || contains(upper, "MEMO"))
        return FieldType::String;
    if (contains(upper, "BLOB") || contains(upper, "BINARY") || contains(upper, "IMAGE"))
        return FieldType::Blob;
    return FieldType::Float;  // REAL, FLOAT, DOUBLE and numeric affinity
}

FieldType fieldTypeOfStorage(int storageClass)
{
    switch (storageClass) {
    case SQLITE_INTEGER: return FieldType::Integer;
    case SQLITE_FLOAT: return FieldType::Float;
    case SQLITE_BLOB: return FieldType::Blob;
    // Both SQLITE_TEXT and SQLITE_NULL map to String.
    default: return FieldType::String;
    }
}

engine::Variant columnValue(sqlite3_stmt* stmt, int column, FieldType type)
{
    const int storage = sqlite3_column_type(stmt, column);
    if (storage == SQLITE_NULL)
        return {};
    const bool numeric = storage == SQLITE_INTEGER || storage == SQLITE_FLOAT;
    // Each case returns only when the storage class suits the type. A break falls through to
    // storageValue, so a mismatched cell keeps its stored form.
    switch (type) {
    case FieldType::String:
        // An INTEGER or REAL cell is returned as SQLite's text rendering of the number.
        if (storage != SQLITE_BLOB)
            return engine::Variant(columnText(stmt, column));
        break;
    case FieldType::Float:
        if (numeric)
            return engine::Variant(sqlite3_column_double(stmt, column));
        break;
    case FieldType::Currency:
        if (numeric)
            return engine::Variant(engine::Currency{
                std::llround(sqlite3_column_double(stmt, column) * double(engine::kCurrencyScale))});
        break;
    case FieldType::Boolean:
        // Only INTEGER storage is read as a number here, so a REAL 0.5 falls back to a Float
        // value.
        if (storage == SQLITE_INTEGER)
            return engine::Variant(sqlite3_column_int64(stmt, column) != 0);
        if (storage == SQLITE_TEXT)
            if (auto value = booleanOfText(columnText(stmt, column)))
                return engine::Variant(*value);
        break;
    case FieldType::DateTime:
        // For example, a stored 2451545.0 becomes 2451545.0 - 2415018.5 = 36526.5.
        if (numeric)  // a Julian day number, as SQLite's date functions read numbers
            return engine::Variant(
                engine::DateTime{sqlite3_column_double(stmt, column) - kJulianDayOf1899_12_30});
        if (storage == SQLITE_TEXT)
            if (auto days = parseIsoDateTime(columnText(stmt, column)))
                return engine::Variant(engine::DateTime{*days});
        break;
    default: break;
    }
    return storageValue(stmt, column);
}

std::optional<double> parseIsoDateTime(std::string_view text)
{
    text = trimView(text);
    std::size_t pos = 0;
    int year = 0, month = 0, day = 0;
    // A '-' at index 4 marks a date. Requiring at least 10 characters makes that index valid, and
    // anything else is tried as a bare time.
    if (text.size() >= 10 && text[4] == '-') {
        if (!readNumber(text, pos, 4, year) || !expect(text, pos, '-') || !readNumber(text, pos, 2, month) ||
            !expect(text, pos, '-') || !readNumber(text, pos, 2, day) || month < 1 || month > 12 || day < 1 ||
            day > 31)
            return std::nullopt;
        const double date = static_cast<double>(
            daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
            kDaysFrom1899To1970);
        if (pos == text.size())
            return date;
        // At this point `pos` is below the size, so the separator can be read. Only a single space
        // or 'T' may join the date and the time.
        if (text[pos] != ' ' && text[pos] != 'T')
            return std::nullopt;
        const auto time = parseTime(text, pos + 1);
        if (!time)
            return std::nullopt;
        // For example, "2000-01-01T06:00" gives 10957 + 25569 = 36526, plus 0.25, for 36526.25.
        return date + *time;
    }
    // A bare time yields a fraction below 1, which is a time on day 0.
    return parseTime(text, 0);
}

}  // namespace pt::data
