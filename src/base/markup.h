#pragma once
// Escaping text for XML and HTML documents written by the exporters.

#include <string>
#include <string_view>

namespace pt {

// Escapes & < > " and drops characters XML 1.0 does not allow (C0 controls other
// than tab, CR and LF), which would make the document unreadable.
std::string escapeXml(std::string_view text);

}  // namespace pt
