/*
 * Builds the run's FormatSettings in two passes. userFormatSettings starts from fixed date and
 * time formats, takes each one the platform reports, and derives the separators and the short time
 * format from it. ApplyRegionalSettings then overwrites the currency, number separators and month
 * and day names.
 */
#include "run/regional_settings.h"

#include "platform/platform.h"

namespace pt::run {

// Assigning literals through temporaries keeps GCC 12's -Wrestrict false alarm away.
using namespace std::string_literals;

namespace {

// The first character between two codes of a format, such as "/" in dd/mm/yyyy.
std::string separatorIn(const std::string& format, const std::string& fallback)
{
    // Text between quotes is literal, so none of its characters is taken as the separator.
    bool quoted = false;
    for (char c : format) {
        // The separator is the first character outside quotes that is neither a letter nor a
        // space: "yyyy-MM-dd" gives "-", while "d MMMM yyyy" gives none and keeps the fallback.
        if (c == '"' || c == '\'')
            quoted = !quoted;
        else if (!quoted && c != ' ' && !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return std::string(1, c);
    }
    return fallback;
}

// The short time format is the long one without its seconds.
std::string withoutSeconds(std::string format)
{
    // Only the first match is removed, tried in this order: "hh:nn:ss" becomes "hh:nn", and
    // "h.mm.ss" becomes "h.mm".
    for (const std::string_view seconds : {":ss", ":s", ".ss"}) {
        if (const auto at = format.find(seconds); at != std::string::npos) {
            format.erase(at, seconds.size());
            return format;
        }
    }
    return format;
}

}  // namespace

engine::FormatSettings userFormatSettings()
{
    engine::FormatSettings settings;
    settings.shortDateFormat = "dd/mm/yyyy"s;
    settings.longTimeFormat = "hh:nn:ss"s;
    settings.shortTimeFormat = "hh:nn"s;
    const platform::LocaleDateTimeFormats user = platform::userDateTimeFormats();
    if (!user.shortDateFormat.empty()) {
        settings.shortDateFormat = user.shortDateFormat;
        // The fallback is the record's current separator, kept when the format holds none.
        settings.dateSeparator = separatorIn(user.shortDateFormat, settings.dateSeparator);
    }
    if (!user.longTimeFormat.empty()) {
        settings.longTimeFormat = user.longTimeFormat;
        // This is derived from the user's long format instead of staying "hh:nn", so both time
        // formats share the user's order and separator.
        settings.shortTimeFormat = withoutSeconds(user.longTimeFormat);
        settings.timeSeparator = separatorIn(user.longTimeFormat, settings.timeSeparator);
    }
    if (!user.timeAMString.empty())
        settings.timeAMString = user.timeAMString;
    if (!user.timePMString.empty())
        settings.timePMString = user.timePMString;
    return settings;
}

void ApplyRegionalSettings(engine::FormatSettings& settings)
{
    settings.currencyString = "Rp. ";
    settings.thousandSeparator = ".";
    settings.decimalSeparator = ",";
    settings.currencyDecimals = 0;
    settings.shortMonthNames = {"Jan", "Feb",  "Mar", "Apr", "Mei", "Jun",
                                "Jul", "Agus", "Sep", "Okt", "Nov", "Des"};
    settings.longMonthNames = {"Januari", "Februari", "Maret",     "April",   "Mei",      "Juni",
                               "Juli",    "Agustus",  "September", "Oktober", "November", "Desember"};
    settings.shortDayNames = {"Min", "Sen", "Sel", "Rab", "Kam", "Jum", "Sab"};
    settings.longDayNames = {"Minggu", "Senin", "Selasa", "Rabu", "Kamis", "Jumat", "Sabtu"};
}

}  // namespace pt::run
