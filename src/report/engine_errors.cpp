/*
 * Joins the sink's lines under one heading, shows them in a platform error box, and then clears
 * the sink so a later call does not show the same errors again.
 */
#include "report/engine_errors.h"

#include "platform/platform.h"

namespace pt::report {

std::string engineErrorText(const engine::ErrorSink& errors)
{
    std::string text = "The following error(s) have occured:";
    for (const std::string& line : errors.lines())
        text += "\n" + line;
    return text;
}

void showEngineErrors(engine::ErrorSink& errors)
{
    if (errors.empty())
        return;
    platform::showErrorMessage("Error", engineErrorText(errors));
    errors.clear();
}

}  // namespace pt::report
