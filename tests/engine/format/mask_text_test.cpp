/*
 * Checks formatMaskText against a table of mask, value and expected rows. Each row runs on the
 * Indonesian fixture settings, with '-' as the date separator and '.' as the time separator. The
 * rows cover inserted literals with a fill character, values that already hold the literals, case
 * shifting, escapes, masks without a suffix and multibyte characters.
 */
#include <gtest/gtest.h>

#include "engine/format/mask_text.h"
#include "settings_fixture.h"

namespace pt::engine {
namespace {

// From the row comments, the mask's second field is 0 when literals go between the typed
// characters and 1 when the value already holds them. The third field fills unused slots.
struct MaskCase {
    const char* mask;
    const char* value;
    const char* expected;
};

class FormatMaskTextCases : public ::testing::TestWithParam<MaskCase> {};

TEST_P(FormatMaskTextCases, AppliesMask)
{
    const MaskCase& c = GetParam();
    FormatSettings s = testing::indonesianSettings();
    // These separators replace the mask's own: with 00/00/0000, the value 17/08/2025 prints as
    // 17-08-2025, and 21:05 prints as 21.05.
    s.dateSeparator = "-";
    s.timeSeparator = ".";
    EXPECT_EQ(formatMaskText(c.mask, c.value, s), c.expected) << c.mask << " / " << c.value;
}

// A short value leaves slots empty: '5551234' fills seven of ten digit slots, so the last three
// show the '_' filler.
INSTANTIATE_TEST_SUITE_P(
    Masks, FormatMaskTextCases,
    ::testing::Values(
        // literals inserted between the characters typed
        MaskCase{"(000) 000-0000;0;_", "5551234567", "(555) 123-4567"},
        MaskCase{"(000) 000-0000;0;_", "5551234", "(555) 123-4___"},
        MaskCase{"00.000.000.0-000.000;0;_", "123456789012345", "12.345.678.9-012.345"},
        MaskCase{"(000) 000-0000;0;*", "55", "(55*) ***-****"},
        // the value already holds the literals
        MaskCase{"(000) 000-0000;1;_", "(555) 123-4567", "(555) 123-4567"},
        MaskCase{"00/00/0000;1;_", "17/08/2025", "17-08-2025"}, MaskCase{"!90:00;1;_", "21:05", "21.05"},
        // letter case and escapes
        MaskCase{">LL<ll;0;_", "abCD", "ABcd"}, MaskCase{">L<>l;0;_", "ab", "Ab"},
        MaskCase{"\\A\\0-00;0;_", "12", "A0-12"}, MaskCase{"AAA-999;0", "ab1234", "ab1-234"},
        MaskCase{"AAA-999", "ab1-234", "ab1-234"}, MaskCase{"AAA-999", "ab1234", "ab1-234"},
        MaskCase{"(000) 000-0000;1;_", "5551234567", "(555) 123-4567"},
        MaskCase{"########", "123", "123     "}, MaskCase{"########", "0012345678", "00123456"},
        MaskCase{"CCC", "é€x", "é€x"}));

}  // namespace
}  // namespace pt::engine
