#pragma once
// Preparing a report must come to an end: the caller waits on this process and cannot
// tell a slow report from one that never ends. Script statements and loop turns, data
// band rows, laid-out text lines and new pages all draw on one budget of steps; when it
// is spent, preparation stops with an error. A script loop spends 50 million steps in 1
// to 13 seconds. A long listing is no runaway: the budget grows with the rows of the
// report's data (a million-row budget listing of 21,000 pages spends about 150 million
// steps over its two passes, mostly on pages).

#include <cstdint>
#include <stdexcept>
#include <string>

namespace pt::engine::script {

// A bound of preparation was passed. Deliberately not a pt::Exception: a script's
// try ... except and the IgnoreExprError option must not turn it into a value and go on.
class PreparationLimitExceeded : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class StepBudget {
public:
    static constexpr std::uint64_t kDefaultSteps = 50'000'000;

    static constexpr std::uint64_t kStepsPerDataRow = 500;

    // The budget of a report whose data sources hold `rows` rows in all.
    static constexpr std::uint64_t forDataRows(std::uint64_t rows, std::uint64_t base = kDefaultSteps)
    {
        return base + kStepsPerDataRow * rows;
    }

    explicit StepBudget(std::uint64_t steps = kDefaultSteps) : limit_(steps), left_(steps) {}

    // Takes `steps` from the budget; throws PreparationLimitExceeded when there are not
    // that many left, and again on every later call that asks for any.
    void spend(std::uint64_t steps = 1)
    {
        if (steps > left_)
            exhausted();
        left_ -= steps;
    }

    std::uint64_t limit() const { return limit_; }
    std::uint64_t used() const { return limit_ - left_; }

private:
    [[noreturn]] void exhausted()
    {
        left_ = 0;
        throw PreparationLimitExceeded("Preparation stopped after " + std::to_string(limit_) +
                                       " steps (script statements, data rows, text lines and pages): "
                                       "the report does not come to an end");
    }

    std::uint64_t limit_;
    std::uint64_t left_;
};

}  // namespace pt::engine::script
