#pragma once
// Errors the engine finds in a template, while preparing or while exporting are not
// errors of the run: they are shown to the user and the run goes on.

#include "engine/core/error_sink.h"

#include <string>

namespace pt::report {

// "The following error(s) have occured:" and one error per line.
std::string engineErrorText(const engine::ErrorSink& errors);

// Shows the collected errors, if any, and empties the sink.
void showEngineErrors(engine::ErrorSink& errors);

}  // namespace pt::report
