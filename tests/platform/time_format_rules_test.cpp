#include "platform/time_format_rules.h"

#include <gtest/gtest.h>

namespace pt::platform {
namespace {

struct PatternCase {
    const char* pattern;
    const char* format;
};

// Readable test names in listings and failure reports.
void PrintTo(const PatternCase& c, std::ostream* os) { *os << c.pattern; }

class StrftimeConversion : public ::testing::TestWithParam<PatternCase> {};

TEST_P(StrftimeConversion, GivesTheEquivalentFormatString)
{
    EXPECT_EQ(strftimeToFormatString(GetParam().pattern), GetParam().format);
}

// Patterns as glibc locales give them for D_FMT and T_FMT.
INSTANTIATE_TEST_SUITE_P(
    LocalePatterns, StrftimeConversion,
    ::testing::Values(PatternCase{"%m/%d/%y", "mm/dd/yy"},    // C, en_US
                      PatternCase{"%d/%m/%y", "dd/mm/yy"},    // id_ID
                      PatternCase{"%d.%m.%Y", "dd.mm.yyyy"},  // de_DE
                      PatternCase{"%Y-%m-%d", "yyyy-mm-dd"},  // sv_SE
                      PatternCase{"%F", "yyyy-mm-dd"}, PatternCase{"%H:%M:%S", "hh:nn:ss"},
                      PatternCase{"%T", "hh:nn:ss"}, PatternCase{"%I:%M:%S %p", "hh:nn:ss ampm"},  // en_US
                      PatternCase{"%r", "hh:nn:ss ampm"}, PatternCase{"%e %B %Y", "d mmmm yyyy"},
                      PatternCase{"%a %d %b", "ddd dd mmm"},
                      PatternCase{"%Od.%Om.%EY", "dd.mm.yyyy"},  // modifiers ignored
                      // Letters between codes are literal text, quoted so they stay letters.
                      PatternCase{"%Hh%M", "hh\"h\"nn"},
                      PatternCase{"%Y\xE5\xB9\xB4%m\xE6\x9C\x88", "yyyy\xE5\xB9\xB4mm\xE6\x9C\x88"},
                      PatternCase{"%H%%", "hh%"}, PatternCase{"%Q%d", "dd"}));  // unknown conversion dropped

class WindowsPictureConversion : public ::testing::TestWithParam<PatternCase> {};

TEST_P(WindowsPictureConversion, GivesTheEquivalentFormatString)
{
    EXPECT_EQ(windowsPictureToFormatString(GetParam().pattern), GetParam().format);
}

// Pictures as Windows gives them for LOCALE_SSHORTDATE and LOCALE_STIMEFORMAT.
INSTANTIATE_TEST_SUITE_P(LocalePictures, WindowsPictureConversion,
                         ::testing::Values(PatternCase{"M/d/yyyy", "m/d/yyyy"},        // en-US
                                           PatternCase{"dd/MM/yyyy", "dd/mm/yyyy"},    // id-ID
                                           PatternCase{"dd.MM.yy", "dd.mm.yy"},        // de-DE, short year
                                           PatternCase{"yyyy-MM-dd", "yyyy-mm-dd"},    // sv-SE
                                           PatternCase{"h:mm:ss tt", "h:nn:ss ampm"},  // en-US time
                                           PatternCase{"HH:mm:ss", "hh:nn:ss"},        // 24-hour clock
                                           PatternCase{"H.mm.ss", "h.nn.ss"},          // id-ID time
                                           PatternCase{"dddd, MMMM d, yyyy", "dddd, mmmm d, yyyy"},
                                           // Quoted text stays literal, quoted again where it holds letters.
                                           PatternCase{"HH'h'mm", "hh\"h\"nn"},
                                           PatternCase{"yyyy'\xE5\xB9\xB4'M'\xE6\x9C\x88'd'\xE6\x97\xA5'",
                                                       "yyyy\xE5\xB9\xB4m\xE6\x9C\x88"
                                                       "d\xE6\x97\xA5"},
                                           PatternCase{"'o''clock' H",
                                                       "\"o\"\"'\"\"c\"\"l\"\"o\"\"c\"\"k\"\" \"h"},
                                           PatternCase{"gg yyyy", " yyyy"}));  // the era is dropped

TEST(NeutralLocale, NamesOfTheCLibraryLocaleAreNeutral)
{
    for (const char* name : {"", "C", "POSIX", "C.UTF-8", "C.utf8"})
        EXPECT_TRUE(isNeutralLocaleName(name)) << name;
    for (const char* name : {"id_ID.UTF-8", "en_US", "de_DE@euro", "Ca_ES"})
        EXPECT_FALSE(isNeutralLocaleName(name)) << name;
}

}  // namespace
}  // namespace pt::platform
