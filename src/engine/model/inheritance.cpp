/*
 * Merges an inherited template's XML into its parent's tree in place. mergeInherited hands the
 * child root to apply, which copies its attributes onto the target. An inherited element is
 * matched by Name, first inside the current target and then anywhere under the root, and merged
 * recursively. Any other element is appended as a copy, and collection elements replace the
 * parent's same-named elements instead of adding to them. Both recursions stop past a fixed depth.
 */
#include "engine/model/inheritance.h"

#include "base/strings.h"

namespace pt::engine::model {
namespace {

// Shared bound for findByName and apply. Past it they return nothing or stop without an error, so
// very deep trees cannot recurse without limit.
constexpr int kMaxDepth = 64;

bool isInheritedElement(const pugi::xml_node& node) { return equalsIgnoreCase(node.name(), "inherited"); }

pugi::xml_attribute attributeIgnoringCase(const pugi::xml_node& node, std::string_view name)
{
    for (pugi::xml_attribute attribute : node.attributes())
        if (equalsIgnoreCase(attribute.name(), name))
            return attribute;
    return {};
}

void copyAttributes(const pugi::xml_node& from, pugi::xml_node& to)
{
    for (pugi::xml_attribute attribute : from.attributes()) {
        // Skipped so that merging the child's root never copies its parent link onto the parent's
        // root.
        if (equalsIgnoreCase(attribute.name(), "ParentReport"))
            continue;
        pugi::xml_attribute existing = attributeIgnoringCase(to, attribute.name());
        if (!existing)
            existing = to.append_attribute(attribute.name());
        existing.set_value(attribute.value());
    }
}

pugi::xml_node findByName(const pugi::xml_node& scope, std::string_view name, int depth)
{
    if (depth > kMaxDepth)
        return {};
    // Each level's direct element children are checked before any of them is searched, so a nearer
    // object wins over a deeper one with the same name.
    for (pugi::xml_node child : scope.children()) {
        if (child.type() != pugi::node_element)
            continue;
        if (equalsIgnoreCase(attributeIgnoringCase(child, "Name").value(), name))
            return child;
    }
    for (pugi::xml_node child : scope.children()) {
        if (child.type() != pugi::node_element)
            continue;
        if (pugi::xml_node found = findByName(child, name, depth + 1))
            return found;
    }
    return {};
}

bool isCollection(const pugi::xml_node& node)
{
    for (std::string_view name : {"Datasets", "Variables", "Styles", "Formats", "Highlights"})
        if (equalsIgnoreCase(node.name(), name))
            return true;
    return false;
}

void apply(const pugi::xml_node& override, pugi::xml_node target, pugi::xml_node root, ErrorSink& errors,
           int depth)
{
    if (depth > kMaxDepth)
        return;
    copyAttributes(override, target);
    for (pugi::xml_node child : override.children()) {
        if (child.type() != pugi::node_element)
            continue;
        if (isInheritedElement(child)) {
            std::string name = attributeIgnoringCase(child, "Name").value();
            pugi::xml_node found = findByName(target, name, 0);
            // Falling back to the whole root lets an override reach an object outside the current
            // target's subtree.
            if (!found)
                found = findByName(root, name, 0);
            if (!found) {
                errors.add("Cannot find inherited object " + name);
                continue;
            }
            apply(child, found, root, errors, depth + 1);
        } else {
            // For a collection such as Datasets, every existing child with the same element name
            // is removed before the copy is appended. The child's list therefore replaces the
            // parent's instead of standing next to it.
            if (isCollection(child)) {
                for (pugi::xml_node existing = target.first_child(); existing;) {
                    pugi::xml_node next = existing.next_sibling();
                    if (equalsIgnoreCase(existing.name(), child.name()))
                        target.remove_child(existing);
                    existing = next;
                }
            }
            target.append_copy(child);
        }
    }
}

}  // namespace

bool isInheritedRoot(const pugi::xml_node& root) { return isInheritedElement(root); }

std::string parentFileName(const pugi::xml_node& root)
{
    std::string name = attributeIgnoringCase(root, "ParentReport").value();
    size_t slash = name.find_last_of("/\\:");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    if (name == "." || name == "..")
        name.clear();
    return name;
}

void mergeInherited(pugi::xml_document& parent, const pugi::xml_node& childRoot, ErrorSink& errors)
{
    pugi::xml_node root = parent.document_element();
    if (!root)
        return;
    apply(childRoot, root, root, errors, 0);
}

}  // namespace pt::engine::model
