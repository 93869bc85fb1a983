/*
 * The run's own Exception types give their own line, std::bad_alloc gives a fixed out-of-memory
 * line, and anything else gives "Exception: " followed by what().
 */
#include "run/error_line.h"

#include "base/errors.h"

#include <new>

namespace pt::run {

std::string errorLineOf(const std::exception& error)
{
    if (const auto* own = dynamic_cast<const Exception*>(&error))
        return own->line();
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return "EOutOfMemory: Out of memory";
    return std::string("Exception: ") + error.what();
}

}  // namespace pt::run
