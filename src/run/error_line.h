#pragma once
// The line the run prints for an error that reaches its top: the class name, ": " and
// the message. Errors of the run carry their class name; anything else a library throws
// is printed under the platform's names, so no failure goes unreported.

#include <exception>
#include <string>

namespace pt::run {

std::string errorLineOf(const std::exception& error);

}  // namespace pt::run
