// One clock per run: [Date], [Time], Date, Time and Now, in memos and in scripts, all
// show the instant the run gave the engine, and a time of day shows as a time even at
// midnight.

#include "layout_helpers.h"

#include "engine/format/date_time.h"

#include <gtest/gtest.h>

namespace pt::engine::layout::testing {
namespace {

struct ClockCase {
    const char* label;
    DateTime now;
    const char* date;     // dd/mm/yyyy
    const char* time;     // hh:nn:ss
    const char* instant;  // yyyy-mm-dd hh:nn:ss
};

class RunClock : public ::testing::TestWithParam<ClockCase> {};

TEST_P(RunClock, EveryDateAndTimeShowsTheRunsInstant)
{
    const ClockCase& c = GetParam();
    ErrorSink loadErrors;
    const model::Report report = model::loadReportFromFile(fixturePath("clock.fr3"), loadErrors);
    ASSERT_TRUE(loadErrors.empty()) << loadErrors.lines().front();
    Outcome out = prepareReportFrom(report, {}, {}, script::StepBudget::kDefaultSteps, c.now);
    ASSERT_TRUE(out.errors.empty()) << out.errors.lines().front();

    const std::string date = c.date, time = c.time, instant = c.instant;
    const struct {
        const char* memo;
        std::string expected;
    } shown[] = {
        {"SystemDate", date},    {"SystemTime", time},   {"CallDate", date},
        {"CallTime", time},      {"CallNow", instant},   {"ScriptDate", date},
        {"ScriptTime", time},    {"ScriptNow", instant}, {"Later", date + " " + time + " " + instant},
        {"TimeFormatted", time},
    };
    for (const auto& s : shown)
        EXPECT_EQ(textsNamed(out.report, s.memo), std::vector<std::string>{s.expected}) << s.memo;
}

INSTANTIATE_TEST_SUITE_P(
    Instants, RunClock,
    ::testing::Values(ClockCase{"Morning", encodeDateTime({2025, 8, 17}, {10, 30, 15, 0}), "17/08/2025",
                                "10:30:15", "2025-08-17 10:30:15"},
                      ClockCase{"Midnight", encodeDateTime({2025, 8, 17}, {0, 0, 0, 0}), "17/08/2025",
                                "00:00:00", "2025-08-17 00:00:00"},
                      // SOURCE_DATE_EPOCH=86400 read in UTC: the second day of 1970 at midnight.
                      ClockCase{"Epoch86400", encodeDateTime({1970, 1, 2}, {0, 0, 0, 0}), "02/01/1970",
                                "00:00:00", "1970-01-02 00:00:00"},
                      ClockCase{"LastSecond", encodeDateTime({1999, 12, 31}, {23, 59, 59, 0}), "31/12/1999",
                                "23:59:59", "1999-12-31 23:59:59"}),
    [](const ::testing::TestParamInfo<ClockCase>& instant) { return std::string(instant.param.label); });

}  // namespace
}  // namespace pt::engine::layout::testing
