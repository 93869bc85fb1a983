#include "run/reproducible_date.h"

#include <gtest/gtest.h>

namespace pt::run {
namespace {

struct DateCase {
    const char* text;
    std::optional<std::time_t> date;
};

class ReproducibleDate : public ::testing::TestWithParam<DateCase> {};

TEST_P(ReproducibleDate, TakesOnlyAWholeNumberOfSeconds)
{
    EXPECT_EQ(reproducibleDateOf(GetParam().text), GetParam().date) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ReproducibleDate,
    ::testing::Values(DateCase{"1700000000", std::time_t{1700000000}}, DateCase{"0", std::time_t{0}},
                      DateCase{"86400", std::time_t{86400}}, DateCase{"", std::nullopt},
                      DateCase{"12abc", std::nullopt}, DateCase{"-5", std::nullopt},
                      DateCase{"+5", std::nullopt}, DateCase{" 1", std::nullopt},
                      DateCase{"1 ", std::nullopt}, DateCase{"1.5", std::nullopt},
                      DateCase{"99999999999999999999999", std::nullopt}));

}  // namespace
}  // namespace pt::run
