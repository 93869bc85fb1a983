#pragma once
// Inherited templates: the root element <inherited ParentReport="parent.fr3"> and its
// <inherited Name="..."> children override objects of the parent; other children are
// objects added to the parent's tree. The merge works on the XML, before reading.

#include "engine/core/error_sink.h"

#include <pugixml.hpp>

#include <string>

namespace pt::engine::model {

bool isInheritedRoot(const pugi::xml_node& root);

// The file name the parent is read from: the ParentReport attribute without any folder
// part, so a template can only name a sibling file.
std::string parentFileName(const pugi::xml_node& root);

// Applies the inherited document `child` onto `parent` (the parent's document, already
// merged with its own parents); unmatched overrides become load errors.
void mergeInherited(pugi::xml_document& parent, const pugi::xml_node& childRoot, ErrorSink& errors);

}  // namespace pt::engine::model
