/*
 * Parses switch arguments into TCommandLine through a table that maps each switch name to a string
 * member pointer, with names compared without regard to letter case. ParseCommandLine strips the
 * switch prefix, splits the name from the value, finds the member with findOption and stores a
 * non-empty value.
 */
#include "run/command_line.h"

#include "base/strings.h"

#include <array>
#include <optional>
#include <utility>

namespace pt::run {

namespace {

using Property = std::string TCommandLine::*;

// findOption scans these entries in order and returns the member of the first name that matches.
constexpr std::array<std::pair<std::string_view, Property>, 13> kProperties{{
    {"FileName", &TCommandLine::FileName},
    {"ID", &TCommandLine::ID},
    {"ID_Anggaran", &TCommandLine::ID_Anggaran},
    {"ID_Anggaran1", &TCommandLine::ID_Anggaran1},
    {"ID_Anggaran2", &TCommandLine::ID_Anggaran2},
    {"ID_Anggaran3", &TCommandLine::ID_Anggaran3},
    {"ID_Anggaran4", &TCommandLine::ID_Anggaran4},
    {"ID_Anggaran5", &TCommandLine::ID_Anggaran5},
    {"ID_Anggaran6", &TCommandLine::ID_Anggaran6},
    {"ID_Periode", &TCommandLine::ID_Periode},
    {"DB", &TCommandLine::DB},
    {"Output", &TCommandLine::Output},
    {"IsDraft", &TCommandLine::IsDraft},
}};

// The text after the switch prefix, or nothing when the argument is not a switch.
std::optional<std::string_view> switchBody(std::string_view argument)
{
    // "--" is tried before "-", so "--Name" loses both dashes; a bare prefix such as "-" gives
    // nothing.
    for (std::string_view prefix : {"/", "--", "-"}) {
        if (argument.starts_with(prefix)) {
            argument.remove_prefix(prefix.size());
            if (argument.empty())
                return std::nullopt;
            return argument;
        }
    }
    return std::nullopt;
}

}  // namespace

std::string* findOption(TCommandLine& options, std::string_view name)
{
    for (const auto& [propertyName, property] : kProperties)
        if (equalsIgnoreCase(propertyName, name))
            return &(options.*property);
    return nullptr;
}

bool ParseCommandLine(TCommandLine& options, const std::vector<std::string>& arguments)
{
    for (const std::string& argument : arguments) {
        const auto body = switchBody(argument);
        if (!body)
            return false;
        // The split is at whichever of ':' or '=' comes first: "/DB:a=b" gives name "DB" and value
        // "a=b"; with neither, the whole body is the name and the value is empty.
        const std::size_t split = body->find_first_of(":=");
        const std::string_view name = body->substr(0, split);
        const std::string_view value =
            split == std::string_view::npos ? std::string_view() : body->substr(split + 1);
        std::string* property = findOption(options, name);
        if (!property)
            return false;
        if (!value.empty())
            *property = value;
    }
    return true;
}

}  // namespace pt::run
