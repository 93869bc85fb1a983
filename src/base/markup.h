#pragma once
// Escaping text for the XML and HTML documents the exporters write. Every exporter uses
// this one escaper, so no data from a database or a template can make a document
// unreadable: the result is well-formed XML 1.0 character data or attribute text.

#include <string>
#include <string_view>

namespace pt {

// Escapes & < > " ' ; invalid UTF-8 and the noncharacters U+FFFE/U+FFFF become U+FFFD;
// control characters other than tab, LF and CR (C0, DEL, C1) are dropped, as XML 1.0
// forbids or discourages them and no reader shows them.
std::string escapeXml(std::string_view text);
// The same, added to the end of `out`.
void appendEscapedXml(std::string& out, std::string_view text);

}  // namespace pt
