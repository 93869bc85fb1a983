/*
 * Takes only text that std::from_chars reads whole as a long long; a leading '-' or '+' is refused
 * first, and an out-of-range number also gives nothing.
 */
#include "run/reproducible_date.h"

#include <charconv>

namespace pt::run {

std::optional<std::time_t> reproducibleDateOf(std::string_view text)
{
    if (text.empty() || text.front() == '-' || text.front() == '+')
        return std::nullopt;
    long long seconds = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, seconds);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return static_cast<std::time_t>(seconds);
}

}  // namespace pt::run
