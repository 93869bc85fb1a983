/*
 * Checks that reproducibleDateOf accepts only a plain run of decimal digits that fits in time_t.
 * It returns nullopt for empty text, a sign, spaces, a fraction, trailing letters and a number too
 * large to fit.
 */
#include "run/reproducible_date.h"

#include <gtest/gtest.h>

namespace pt::run {
namespace {

TEST(ReproducibleDate, TakesOnlyAWholeNumberOfSeconds)
{
    const struct {
        const char* text;
        std::optional<std::time_t> date;
    } cases[] = {
        {"1700000000", std::time_t{1700000000}},
        {"0", std::time_t{0}},
        {"86400", std::time_t{86400}},
        {"", std::nullopt},
        {"12abc", std::nullopt},
        {"-5", std::nullopt},
        {"+5", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1.5", std::nullopt},
        {"99999999999999999999999", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reproducibleDateOf(c.text), c.date) << '"' << c.text << '"';
}

}  // namespace
}  // namespace pt::run
