#pragma once
// What an expression or script reads from and writes to the report while it runs.
// The layout implements this; every hook has a "not known here" answer (nullopt or
// false) so a partial context works. Names arrive as written; compare them without
// regard to letter case.

#include "engine/core/dataset.h"
#include "engine/core/variant.h"
#include "engine/format/format_settings.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pt::engine::script {

struct Expr;

// The report's engine options that change evaluation.
struct EvalOptions {
    bool convertNulls = true;
    bool ignoreDivByZero = false;  // division by zero gives 0 (and no error)
    bool ignoreExprError = false;  // a faulty expression gives null (and no error)
};

// One step of a dotted path, with its index when written: Report.Variables['x'] is
// {"Report"}, {"Variables", {'x'}}.
struct PathSegment {
    std::string name;
    std::vector<Variant> index;
};
using ObjectPath = std::vector<PathSegment>;

class EvalContext {
public:
    virtual ~EvalContext() = default;

    virtual const FormatSettings& formatSettings() const = 0;
    virtual EvalOptions options() const { return {}; }
    // The run's one clock reading, in local time: Date, Time, Now, [Date] and [Time].
    virtual DateTime now() const = 0;

    // <ds."field"> of the current row, as stored (null stays null). nullopt: no such
    // data set or field (an error).
    virtual std::optional<Variant> dataField(std::string_view dataset, std::string_view field)
    {
        (void)dataset;
        (void)field;
        return std::nullopt;
    }
    // The field's type, which decides what a null becomes under ConvertNulls (0 for
    // numbers, '' for text, False, date 0). Unknown keeps the null; operators then
    // take it as 0 or '' by the other operand, and a memo shows it as ''.
    virtual FieldType dataFieldType(std::string_view dataset, std::string_view field)
    {
        (void)dataset;
        (void)field;
        return FieldType::Unknown;
    }

    // The stored value of report variable `name`. A string value is an expression
    // text that the evaluator evaluates in turn; other values are used as they are.
    virtual std::optional<Variant> reportVariable(std::string_view name)
    {
        (void)name;
        return std::nullopt;
    }
    virtual bool setReportVariable(std::string_view name, const Variant& value)
    {
        (void)name;
        (void)value;
        return false;
    }

    // Page, Page#, TotalPages, TotalPages#, Line, Line#, CopyName#. Date and Time
    // answer from now() when the context does not.
    virtual std::optional<Variant> systemVariable(std::string_view name)
    {
        (void)name;
        return std::nullopt;
    }

    // The value of an aggregate node (see ast.h aggregateInfo), accumulated by the
    // layout. nullopt: not an aggregate the layout knows; MIN and MAX then fall back to
    // the two-argument functions Min/Max, the others are an error.
    virtual std::optional<Variant> aggregateValue(const Expr& aggregate)
    {
        (void)aggregate;
        return std::nullopt;
    }

    // Whether `name` is an object of the report (a view, band, page, data source,
    // "Report", "Engine"), so that a path starting with it is an object path.
    virtual bool isObject(std::string_view name)
    {
        (void)name;
        return false;
    }
    // Properties by dotted path (Memo1.Font.Color, Engine.FinalPass, MasterData1.Height,
    // Report.Variables['x']). nullopt / false: no such property.
    virtual std::optional<Variant> getProperty(const ObjectPath& path)
    {
        (void)path;
        return std::nullopt;
    }
    virtual bool setProperty(const ObjectPath& path, const Variant& value)
    {
        (void)path;
        (void)value;
        return false;
    }
    // Methods by dotted path (Engine.ShowBand(Band1), Memo1.Lines.Add('x'),
    // frxDsReport1.First). An argument naming an object arrives as its name (a string).
    virtual std::optional<Variant> callMethod(const ObjectPath& path, const std::vector<Variant>& args)
    {
        (void)path;
        (void)args;
        return std::nullopt;
    }
    // A name nothing else knows. nullopt makes it an error ("Unknown identifier").
    virtual std::optional<Variant> unknownIdentifier(std::string_view name)
    {
        (void)name;
        return std::nullopt;
    }
};

}  // namespace pt::engine::script
