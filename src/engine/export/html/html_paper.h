#pragma once
// The paper the HTML pages print on. A page block holds the whole sheet, margins
// included, so the printed page has the paper's size and no margin of its own. The
// document's first paper size is the default page; a page of another size asks for a
// named page whose rule is written just before it, once a size.

#include <string>
#include <vector>

namespace pt::engine::html {

struct PaperSize {
    double width = 0, height = 0;  // mm
    friend bool operator==(const PaperSize&, const PaperSize&) = default;
};

// "@page{size:210mm 297mm;margin:0;}", or "@page paper1{...}" for a named page.
std::string pageRule(const PaperSize& paper, const std::string& name = {});

class PaperNames {
public:
    explicit PaperNames(PaperSize first) : first_(first) {}

    struct Use {
        std::string name;    // "paper1", "paper2" ...; empty for the default page
        bool isNew = false;  // its rule is not written yet
    };
    Use use(const PaperSize& paper);

private:
    PaperSize first_;
    std::vector<PaperSize> named_;
};

}  // namespace pt::engine::html
