/*
 * Stands in for the engine's EvalContext so interpreter and memo tests can run without a report.
 * Each query looks its answer up in a public map or list that a test fills beforehand. A missing
 * entry comes back as nullopt, FieldType::Unknown or false, which leaves the interpreter to raise
 * its own error. Data fields and properties are keyed in lower case and lowered again on lookup,
 * while variables and system variables compare names ignoring case. Accepted method calls are
 * logged in order into calls, so a test can check them afterwards.
 */
#pragma once
// A report as an expression sees it, held in maps: one current row per data set,
// report variables, system variables, and object properties under their dotted path.

#include "base/strings.h"
#include "../indonesian_conventions.h"
#include "engine/script/ast.h"
#include "engine/script/context.h"

#include <map>
#include <string>
#include <vector>

#include <ostream>

namespace pt::engine {

// Readable failure messages: the type and the value.
inline void PrintTo(const Variant& v, std::ostream* os)
{
    // gtest finds this overload through argument-dependent lookup because it sits in Variant's
    // namespace. A failed comparison then shows both sides with their type, for example Integer 5
    // against String '5'.
    switch (v.type()) {
    case Variant::Type::Null: *os << "Null"; break;
    case Variant::Type::Boolean: *os << "Boolean " << (v.get<bool>() ? "True" : "False"); break;
    case Variant::Type::Integer: *os << "Integer " << v.get<std::int64_t>(); break;
    case Variant::Type::Float: *os << "Float " << v.get<double>(); break;
    case Variant::Type::Currency: *os << "Currency " << v.get<Currency>().scaled << "e-4"; break;
    case Variant::Type::String: *os << "String '" << v.get<std::string>() << "'"; break;
    case Variant::Type::DateTime: *os << "DateTime " << v.get<DateTime>().days; break;
    case Variant::Type::Blob: *os << "Blob of " << v.get<Blob>().bytes.size() << " bytes"; break;
    }
}

}  // namespace pt::engine

namespace pt::engine::script::testing {

// Joins the lower-cased segment names with dots, so Memo1.Font.Color becomes memo1.font.color. The
// properties keys and the logged calls both use this form.
inline std::string pathKey(const ObjectPath& path)
{
    std::string key;
    for (const auto& seg : path) {
        if (!key.empty())
            key += '.';
        key += toLowerAscii(seg.name);
    }
    return key;
}

class FakeContext : public EvalContext {
public:
    FakeContext() { engine::testing::applyIndonesianConventions(settings); }

    FormatSettings settings;
    EvalOptions evalOptions;
    DateTime clock{45886.4375};  // the run's instant: Sunday 2025-08-17 10:30:00
    // "ds.field" (lower case) -> value and type
    std::map<std::string, Variant> fields;
    // The fields and fieldTypes maps use plain std::string ordering and are therefore
    // case-sensitive, so tests must write their keys in lower case; dataField and dataFieldType
    // lower both parts before the lookup.
    std::map<std::string, FieldType> fieldTypes;
    // These two compare names ignoring case, so a script asking for page# finds an entry seeded as
    // Page#.
    std::map<std::string, Variant, LessIgnoreCase> variables;
    std::map<std::string, Variant, LessIgnoreCase> system;
    std::map<std::string, Variant> properties;  // "memo1.font.color" (lower case)
    std::vector<std::string> objects{"Memo1", "Memo2", "MasterData1", "Child1"};
    std::vector<std::string> calls;  // "engine.showband(Child1)"
    // Keyed by the address of the aggregate node, so a test must register the very Expr held by
    // the compiled memo it later expands.
    std::map<const Expr*, Variant> aggregates;

    const FormatSettings& formatSettings() const override { return settings; }
    EvalOptions options() const override { return evalOptions; }
    DateTime now() const override { return clock; }

    std::optional<Variant> dataField(std::string_view ds, std::string_view field) override
    {
        const auto it = fields.find(toLowerAscii(ds) + "." + toLowerAscii(field));
        if (it == fields.end())
            return std::nullopt;
        return it->second;
    }
    FieldType dataFieldType(std::string_view ds, std::string_view field) override
    {
        const auto it = fieldTypes.find(toLowerAscii(ds) + "." + toLowerAscii(field));
        return it == fieldTypes.end() ? FieldType::Unknown : it->second;
    }
    std::optional<Variant> reportVariable(std::string_view name) override
    {
        const auto it = variables.find(name);
        if (it == variables.end())
            return std::nullopt;
        return it->second;
    }
    // Always succeeds and creates the entry when it is absent, so a script may assign a variable
    // the test never seeded.
    bool setReportVariable(std::string_view name, const Variant& value) override
    {
        variables[std::string(name)] = value;
        return true;
    }
    std::optional<Variant> systemVariable(std::string_view name) override
    {
        const auto it = system.find(name);
        if (it == system.end())
            return std::nullopt;
        return it->second;
    }
    std::optional<Variant> aggregateValue(const Expr& aggregate) override
    {
        const auto it = aggregates.find(&aggregate);
        if (it == aggregates.end())
            return std::nullopt;
        return it->second;
    }
    bool isObject(std::string_view name) override
    {
        for (const auto& o : objects)
            if (equalsIgnoreCase(o, name))
                return true;
        return false;
    }
    std::optional<Variant> getProperty(const ObjectPath& path) override
    {
        const auto it = properties.find(pathKey(path));
        if (it == properties.end())
            return std::nullopt;
        return it->second;
    }
    // Only keys the test has seeded can be written; any other path returns false and leaves
    // properties unchanged.
    bool setProperty(const ObjectPath& path, const Variant& value) override
    {
        const auto key = pathKey(path);
        if (!properties.contains(key))
            return false;
        properties[key] = value;
        return true;
    }
    // Logs the call as path(args), showing each non-string argument as ?. The entry is kept only
    // for engine.showband, engine.newpage and memo1.lines.add, which return Null; any other method
    // is removed from the log again and answered with nullopt.
    std::optional<Variant> callMethod(const ObjectPath& path, const std::vector<Variant>& args) override
    {
        std::string call = pathKey(path) + "(";
        for (std::size_t i = 0; i < args.size(); ++i) {
            if (i)
                call += ",";
            call += args[i].is<std::string>() ? args[i].get<std::string>() : std::string("?");
        }
        call += ")";
        calls.push_back(call);
        const auto key = pathKey(path);
        if (key == "engine.showband" || key == "engine.newpage" || key == "memo1.lines.add")
            return Variant{};
        calls.pop_back();
        return std::nullopt;
    }
};

}  // namespace pt::engine::script::testing
