#pragma once
// The template object model: a report with its options, data set list, variables,
// styles, script and pages. Plain data; the reader fills it, the layout reads it and the
// script may change it during preparation.

#include "engine/model/appearance.h"
#include "engine/model/object.h"
#include "engine/model/page.h"

#include <memory>
#include <string>
#include <vector>

namespace pt::engine::model {

// The engine options that take effect for a template.
struct EngineOptions {
    bool convertNulls = true;  // null -> 0 or ''
    bool ignoreDevByZero = false;
    bool ignoreExprError = false;
    bool doublePass = false;
    bool printIfEmpty = true;
};

// An entry of the report's data set list.
struct DatasetRef {
    std::string dataSet;      // component name, may be empty
    std::string dataSetName;  // user name the data source is found by
};

// An entry of the Variables collection. `value` is an expression text, evaluated when
// the variable is used (the text 2021 gives the number 2021). A name that begins with a
// blank is a category heading: kept in order, flagged, never a variable.
struct Variable {
    std::string name;
    std::string value;
    bool isCategory = false;
};

// A named style of the Styles collection, applied to a view by its Style attribute.
struct Style {
    std::string name;
    bool applyFont = true, applyFill = true, applyFrame = true;
    FontSpec font;
    Fill fill;
    Frame frame;
    Attributes attributes;  // as read, for anything not typed above
};

struct Report : ObjectBase {
    std::string version;                           // "6.9.3", empty in some old files
    std::string scriptLanguage = "PascalScript";   // or C++Script, BasicScript, JScript
    std::string scriptText;                        // the whole script, CR LF lines
    std::vector<std::string> scriptLines() const;  // scriptText split into lines
    EngineOptions engineOptions;
    std::vector<DatasetRef> datasets;
    std::vector<Variable> variables;
    std::vector<Style> styles;
    std::vector<std::unique_ptr<Page>> pages;
    std::string parentReport;  // file name of the parent of an inherited template

    // Names are compared without regard to letter case; nullptr when absent.
    Page* findPage(std::string_view name);
    Band* findBand(std::string_view name);
    View* findView(std::string_view name);
    const Style* findStyle(std::string_view name) const;
    const Variable* findVariable(std::string_view name) const;
};

}  // namespace pt::engine::model
