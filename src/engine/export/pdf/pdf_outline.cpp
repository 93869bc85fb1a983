#include "engine/export/pdf/pdf_outline.h"

#include <cstddef>
#include <string>

namespace pt::engine::pdf {

namespace {

constexpr std::size_t kNone = std::size_t(-1);

struct Node {
    std::size_t parent = kNone;  // kNone: the outline dictionary
    std::size_t prev = kNone, next = kNone, first = kNone, last = kNone;
    int children = 0;
};

}  // namespace

void OutlineWriter::addPage(int pageObject, const PreparedPage& page, const PageUnits& units)
{
    for (const OutlineEntry& entry : page.outline)
        entries_.push_back({entry, pageObject, (page.heightPx() - entry.y) * units.perPx()});
}

int OutlineWriter::write(ObjectTable& objects) const
{
    // An entry nests under the last one before it of a lower level; a level that skips
    // one (the enclosing band did not print) nests under the nearest.
    std::vector<Node> nodes(entries_.size());
    std::vector<std::size_t> open;  // the chain of entries the next may nest under
    std::size_t rootFirst = kNone, rootLast = kNone;
    int rootChildren = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        while (!open.empty() && entries_[open.back()].entry.level >= entries_[i].entry.level)
            open.pop_back();
        Node& node = nodes[i];
        node.parent = open.empty() ? kNone : open.back();
        std::size_t& first = open.empty() ? rootFirst : nodes[node.parent].first;
        std::size_t& last = open.empty() ? rootLast : nodes[node.parent].last;
        ++(open.empty() ? rootChildren : nodes[node.parent].children);
        if (last != kNone) {
            nodes[last].next = i;
            node.prev = last;
        } else {
            first = i;
        }
        last = i;
        open.push_back(i);
    }

    const int root = objects.allocate();
    std::vector<int> numbers(entries_.size());
    for (int& number : numbers)
        number = objects.allocate();
    auto link = [&](const char* key, std::size_t index) {
        return index == kNone ? std::string() : std::string(" /") + key + " " + ref(numbers[index]);
    };
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Node& node = nodes[i];
        const Placed& placed = entries_[i];
        // Nested entries start closed: the outline first shows its top level.
        std::string body = "<< /Title " + textString(placed.entry.text) + " /Parent " +
                           ref(node.parent == kNone ? root : numbers[node.parent]) + link("Prev", node.prev) +
                           link("Next", node.next) + link("First", node.first) + link("Last", node.last);
        if (node.children > 0)
            body += " /Count -" + std::to_string(node.children);
        body += " /Dest [" + ref(placed.pageObject) + " /XYZ 0 " + num(placed.top, 2) + " null] >>";
        objects.set(numbers[i], std::move(body));
    }
    objects.set(root, "<< /Type /Outlines" + link("First", rootFirst) + link("Last", rootLast) + " /Count " +
                          std::to_string(rootChildren) + " >>");
    return root;
}

}  // namespace pt::engine::pdf
