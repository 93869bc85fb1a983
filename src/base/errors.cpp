/*
 * Builds the open and create failure messages: the quoted path, a period, a space, then the system
 * text.
 */
#include "base/errors.h"

namespace pt {

std::string cannotOpenFileMessage(const std::string& path, const std::string& systemText)
{
    return "Cannot open file \"" + path + "\". " + systemText;
}

std::string cannotCreateFileMessage(const std::string& path, const std::string& systemText)
{
    return "Cannot create file \"" + path + "\". " + systemText;
}

}  // namespace pt
