/*
 * Builds the CSS @page rules and names paper sizes: the first size is the unnamed default, and
 * each other size keeps one name for the whole document.
 */
#include "engine/export/html/html_paper.h"

#include <algorithm>

#include "engine/export/html/html_style.h"

namespace pt::engine::html {

std::string pageRule(const PaperSize& paper, const std::string& name)
{
    return "@page" + (name.empty() ? std::string() : " " + name) + "{size:" + number(paper.width) + "mm " +
           number(paper.height) + "mm;margin:0;}";
}

PaperNames::Use PaperNames::use(const PaperSize& paper)
{
    if (paper == first_)
        return {};
    const auto known = std::find(named_.begin(), named_.end(), paper);
    const bool isNew = known == named_.end();
    // Names count from one in order of first use, so the second new size becomes paper2.
    const std::size_t index = isNew ? named_.size() : std::size_t(known - named_.begin());
    if (isNew)
        named_.push_back(paper);
    return {"paper" + std::to_string(index + 1), isNew};
}

}  // namespace pt::engine::html
