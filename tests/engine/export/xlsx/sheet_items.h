#pragma once
// Text items of a prepared page as the workbook tests build them.

#include "engine/prepared/prepared_report.h"

#include <string>
#include <utility>

namespace pt::engine::sheet_items {

inline PreparedItem textItem(std::string name, Rect box, std::string text)
{
    PreparedItem item;
    item.name = std::move(name);
    item.box = box;
    TextContent content;
    content.text = std::move(text);
    item.content = std::move(content);
    return item;
}

// An amount shown as `shown`, kept as the number `value`, right-aligned.
inline PreparedItem numberItem(std::string name, Rect box, std::string shown, double value)
{
    PreparedItem item = textItem(std::move(name), box, std::move(shown));
    auto& text = item.as<TextContent>();
    text.number = value;
    text.numberFormat = "#,##0.00";
    text.hAlign = HAlign::Right;
    return item;
}

}  // namespace pt::engine::sheet_items
