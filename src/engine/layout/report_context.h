#pragma once
// What expressions and scripts see while a report is prepared: the current rows of the
// data sources, the report variables, the system variables, aggregate values and the
// properties of the report's objects, which scripts may change as the report runs.

#include "base/strings.h"
#include "engine/layout/aggregate_table.h"
#include "engine/layout/data_cursor.h"
#include "engine/model/report.h"
#include "engine/script/context.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pt::engine::layout {

// The engine's position while it builds pages.
struct RunState {
    int page = 0;        // Page#, from 1
    int totalPages = 0;  // TotalPages#: known in the final pass of a double-pass report
    int line = 0;        // Line# of the data band printing
    bool finalPass = true;
    double curY = 0;  // px from the top of the printable area
    double pageHeight = 0;
    DateTime now;
};

// Values that scripts gave object properties (Memo1.Visible := False). The band engine
// reads them in place of the template's values.
class PropertyOverrides {
public:
    const Variant* find(const model::ObjectBase& object, std::string_view property) const;
    void set(const model::ObjectBase& object, std::string_view property, const Variant& value);
    void erase(const model::ObjectBase& object, std::string_view property);
    void clear() { values_.clear(); }
    // How many values were set so far: a script that set any shows as a new count.
    std::uint64_t changes() const { return changes_; }

private:
    std::map<const model::ObjectBase*, std::map<std::string, Variant, LessIgnoreCase>> values_;
    std::uint64_t changes_ = 0;
};

// A named object of the template, with its typed kind when it has one.
struct ObjectRef {
    const model::ObjectBase* base = nullptr;
    const model::View* view = nullptr;
    const model::Band* band = nullptr;
    const model::Page* page = nullptr;
};

class ReportContext final : public script::EvalContext {
public:
    ReportContext(const model::Report& report, const FormatSettings& settings, RunState& state,
                  AggregateTable& aggregates, PropertyOverrides& overrides);

    // Engine.ShowBand, Engine.NewPage and the like, answered by the band engine.
    using EngineMethod =
        std::function<std::optional<Variant>(std::string_view method, const std::vector<Variant>& args)>;
    void setEngineMethods(EngineMethod handler) { engineMethods_ = std::move(handler); }

    void addCursor(std::unique_ptr<DataCursor> cursor);
    DataCursor* cursor(std::string_view userName);
    void setVariable(std::string_view name, const Variant& value);

    const FormatSettings& formatSettings() const override { return settings_; }
    DateTime now() const override { return state_.now; }
    script::EvalOptions options() const override;
    std::optional<Variant> dataField(std::string_view dataset, std::string_view field) override;
    FieldType dataFieldType(std::string_view dataset, std::string_view field) override;
    std::optional<Variant> reportVariable(std::string_view name) override;
    bool setReportVariable(std::string_view name, const Variant& value) override;
    std::optional<Variant> systemVariable(std::string_view name) override;
    std::optional<Variant> aggregateValue(const script::Expr& aggregate) override;
    bool isObject(std::string_view name) override;
    std::optional<Variant> getProperty(const script::ObjectPath& path) override;
    bool setProperty(const script::ObjectPath& path, const Variant& value) override;
    std::optional<Variant> callMethod(const script::ObjectPath& path,
                                      const std::vector<Variant>& args) override;

private:
    ObjectRef findObject(std::string_view name) const;
    // The data source a path starts with: its user name ("frxDsReport1.Eof") or a data
    // band's DataSet ("MasterData1.DataSet.Eof"); `rest` is where the path goes on.
    DataCursor* cursorOf(const script::ObjectPath& path, std::size_t& rest);
    std::optional<Variant> datasetProperty(DataCursor& cursor, const script::ObjectPath& path,
                                           std::size_t from, const std::vector<Variant>& args);
    std::optional<Variant> templateProperty(const ObjectRef& ref, const std::string& property) const;

    const model::Report& report_;
    const FormatSettings& settings_;
    RunState& state_;
    AggregateTable& aggregates_;
    PropertyOverrides& overrides_;
    std::vector<std::unique_ptr<DataCursor>> cursors_;
    std::map<std::string, Variant, LessIgnoreCase> variables_;
    EngineMethod engineMethods_;
};

}  // namespace pt::engine::layout
