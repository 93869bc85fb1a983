/*
 * Answers a report script's lookups and assignments: data fields and data set calls, report and
 * system variables, aggregate values and the properties of template objects. Data cursors and
 * variables are held here; the run state, aggregate table and property overrides belong to the
 * caller and are shared by reference. Values a script assigns to objects go into
 * PropertyOverrides, which reads consult before the template's values, so the template itself is
 * never changed. Object, data set and property names are matched ignoring case. Engine.* calls are
 * passed to a callback the report builder installs.
 */
#include "engine/layout/report_context.h"

#include "engine/script/script_error.h"
#include "engine/script/variant_ops.h"

namespace pt::engine::layout {

const Variant* PropertyOverrides::find(const model::ObjectBase& object, std::string_view property) const
{
    // std::nullopt-like absence here is a null pointer, for an object never overridden or a
    // property it lacks.
    auto it = values_.find(&object);
    if (it == values_.end())
        return nullptr;
    auto p = it->second.find(property);
    return p == it->second.end() ? nullptr : &p->second;
}

void PropertyOverrides::set(const model::ObjectBase& object, std::string_view property, const Variant& value)
{
    // A later value replaces an earlier one; the change count grows on every call, even when the
    // value repeats.
    values_[&object].insert_or_assign(std::string(property), value);
    ++changes_;
}

void PropertyOverrides::erase(const model::ObjectBase& object, std::string_view property)
{
    // Missing entries are ignored; erasing does not count as a change and leaves the object's map
    // in place, even when empty.
    if (auto it = values_.find(&object); it != values_.end()) {
        if (auto p = it->second.find(property); p != it->second.end())
            it->second.erase(p);
    }
}

ReportContext::ReportContext(const model::Report& report, const FormatSettings& settings, RunState& state,
                             AggregateTable& aggregates, PropertyOverrides& overrides)
    : report_(report), settings_(settings), state_(state), aggregates_(aggregates), overrides_(overrides)
{
}

void ReportContext::addCursor(std::unique_ptr<DataCursor> cursor) { cursors_.push_back(std::move(cursor)); }

DataCursor* ReportContext::cursor(std::string_view userName)
{
    // Names match ignoring case; with duplicates the cursor added first is returned.
    for (auto& c : cursors_)
        if (equalsIgnoreCase(c->userName(), userName))
            return c.get();
    return nullptr;
}

void ReportContext::setVariable(std::string_view name, const Variant& value)
{
    variables_.insert_or_assign(std::string(name), value);
}

script::EvalOptions ReportContext::options() const
{
    script::EvalOptions o;
    o.convertNulls = report_.engineOptions.convertNulls;
    // The report's engine options decide how nulls, division by zero and failing expressions are
    // treated.
    o.ignoreDivByZero = report_.engineOptions.ignoreDevByZero;
    o.ignoreExprError = report_.engineOptions.ignoreExprError;
    return o;
}

std::optional<Variant> ReportContext::dataField(std::string_view dataset, std::string_view field)
{
    DataCursor* c = cursor(dataset);
    // Unknown data set or field gives std::nullopt, which is distinct from a field holding null.
    if (!c)
        return std::nullopt;
    auto index = c->fieldIndex(field);
    if (!index)
        return std::nullopt;
    return c->value(*index);
}

FieldType ReportContext::dataFieldType(std::string_view dataset, std::string_view field)
{
    DataCursor* c = cursor(dataset);
    if (!c)
        return FieldType::Unknown;
    auto index = c->fieldIndex(field);
    return index ? c->fieldType(*index) : FieldType::Unknown;
}

std::optional<Variant> ReportContext::reportVariable(std::string_view name)
{
    // Undefined variables give std::nullopt; whitespace-only text such as "  " reads as null.
    auto it = variables_.find(name);
    if (it == variables_.end())
        return std::nullopt;
    // An empty value is no expression at all: the variable reads as null.
    if (it->second.is<std::string>() && trimView(it->second.get<std::string>()).empty())
        return Variant();
    return it->second;
}

bool ReportContext::setReportVariable(std::string_view name, const Variant& value)
{
    // Any name is accepted, creating the variable when new.
    setVariable(name, value);
    return true;
}

std::optional<Variant> ReportContext::systemVariable(std::string_view name)
{
    // Page, TotalPages and Line answer with or without a trailing '#'; CopyName# is always empty
    // text; other names are unknown.
    if (equalsIgnoreCase(name, "Page") || equalsIgnoreCase(name, "Page#"))
        return std::int64_t(state_.page);
    if (equalsIgnoreCase(name, "TotalPages") || equalsIgnoreCase(name, "TotalPages#"))
        return std::int64_t(state_.totalPages);
    if (equalsIgnoreCase(name, "Line") || equalsIgnoreCase(name, "Line#"))
        return std::int64_t(state_.line);
    if (equalsIgnoreCase(name, "CopyName#"))
        return std::string();
    return std::nullopt;
}

std::optional<Variant> ReportContext::aggregateValue(const script::Expr& aggregate)
{
    return aggregates_.value(aggregate);
}

// The search goes report, then per page: its name, its free views, then each band's name and its
// views; the first match wins, and an empty name finds nothing.
ObjectRef ReportContext::findObject(std::string_view name) const
{
    if (name.empty())
        return {};
    if (equalsIgnoreCase(report_.name, name))
        return {&report_, nullptr, nullptr, nullptr};
    for (const auto& page : report_.pages) {
        if (equalsIgnoreCase(page->name, name))
            return {page.get(), nullptr, nullptr, page.get()};
        for (const auto& v : page->views)
            if (equalsIgnoreCase(v->name, name))
                return {v.get(), v.get(), nullptr, nullptr};
        for (const auto& band : page->bands) {
            if (equalsIgnoreCase(band->name, name))
                return {band.get(), nullptr, band.get(), nullptr};
            for (const auto& v : band->views)
                if (equalsIgnoreCase(v->name, name))
                    return {v.get(), v.get(), nullptr, nullptr};
        }
    }
    return {};
}

bool ReportContext::isObject(std::string_view name)
{
    // A script name is an object if it is Engine, Report, any template object or a data set name.
    return equalsIgnoreCase(name, "Engine") || equalsIgnoreCase(name, "Report") || findObject(name).base ||
           cursor(name);
}

namespace {

// Joins step names with dots from `from` on, dropping indexes: Memo1.Font.Size from 1 gives
// "Font.Size"; `from` past the end gives "".
std::string joinPath(const script::ObjectPath& path, std::size_t from)
{
    std::string out;
    for (std::size_t i = from; i < path.size(); ++i) {
        if (!out.empty())
            out += '.';
        out += path[i].name;
    }
    return out;
}

}  // namespace

// The ref must hold an object. Known view, band and page properties come from the model; anything
// else is the object's raw attribute text, or std::nullopt.
std::optional<Variant> ReportContext::templateProperty(const ObjectRef& ref,
                                                       const std::string& property) const
{
    const model::ObjectBase& object = *ref.base;
    if (equalsIgnoreCase(property, "Name"))
        return object.name;
    if (const model::View* view = ref.view) {
        if (equalsIgnoreCase(property, "Visible"))
            return view->visible;
        if (equalsIgnoreCase(property, "Printable"))
            return view->printable;
        if (equalsIgnoreCase(property, "Left"))
            return view->left;
        if (equalsIgnoreCase(property, "Top"))
            return view->top;
        if (equalsIgnoreCase(property, "Width"))
            return view->width;
        if (equalsIgnoreCase(property, "Height"))
            return view->height;
        // A memo's text answers to Text, Memo.Text and Lines.Text alike.
        if (const model::Memo* memo = view->memo())
            if (equalsIgnoreCase(property, "Text") || equalsIgnoreCase(property, "Memo.Text") ||
                equalsIgnoreCase(property, "Lines.Text"))
                return memo->text;
    } else if (const model::Band* band = ref.band) {
        if (equalsIgnoreCase(property, "Visible"))
            return band->visible;
        if (equalsIgnoreCase(property, "Height"))
            return band->height;
        if (equalsIgnoreCase(property, "Width"))
            return band->width;
        if (equalsIgnoreCase(property, "Left"))
            return band->left;
        if (equalsIgnoreCase(property, "Top"))
            return band->top;
    } else if (const model::Page* page = ref.page) {
        if (equalsIgnoreCase(property, "Visible"))
            return page->visible;
    }
    if (const std::string* raw = object.attribute(property))
        return *raw;
    return std::nullopt;
}

// Resolves either a data set name as the first step (`rest` 1) or Band.DataSet (`rest` 2), e.g.
// MasterData1.DataSet.Eof uses MasterData1's data set; on failure `rest` is untouched.
DataCursor* ReportContext::cursorOf(const script::ObjectPath& path, std::size_t& rest)
{
    if (path.empty())
        return nullptr;
    if (DataCursor* c = cursor(path[0].name)) {
        rest = 1;
        return c;
    }
    if (path.size() >= 2 && equalsIgnoreCase(path[1].name, "DataSet"))
        if (const model::Band* band = findObject(path[0].name).band) {
            rest = 2;
            return cursor(band->dataSetName);
        }
    return nullptr;
}

// Eof, RecordCount, IsEmpty, RecNo and FieldByName('f') with Value, AsString, AsInteger,
// AsFloat, AsBoolean, IsNull: what report scripts ask of a data set. FieldByName comes as
// a call (its argument in `args`) or as a step of a longer path (its argument indexed).
std::optional<Variant> ReportContext::datasetProperty(DataCursor& cursor, const script::ObjectPath& path,
                                                      std::size_t from, const std::vector<Variant>& args)
{
    if (from >= path.size())
        return std::nullopt;
    const std::string& name = path[from].name;
    // Eof, RecordCount and IsEmpty count only as the last step and without an index.
    if (from + 1 == path.size() && path[from].index.empty()) {
        if (equalsIgnoreCase(name, "Eof"))
            return cursor.eof();
        if (equalsIgnoreCase(name, "RecordCount"))
            return std::int64_t(cursor.recordCount());
        if (equalsIgnoreCase(name, "IsEmpty"))
            return cursor.recordCount() == 0;
    }
    if (!equalsIgnoreCase(name, "FieldByName"))
        return std::nullopt;
    // An index wins over call arguments: DS.FieldByName('Qty').AsInteger carries 'Qty' in the
    // step's index.
    const std::vector<Variant>& fieldArgs = path[from].index.empty() ? args : path[from].index;
    if (fieldArgs.size() != 1)
        return std::nullopt;
    const script::ValueRules rules{&settings_, report_.engineOptions.convertNulls, state_.now};
    const std::string field = script::toString(fieldArgs[0], rules);
    const auto index = cursor.fieldIndex(field);
    // A missing field is a script error naming field and data set, not an unknown property.
    if (!index)
        throw script::ExpressionError("Field '" + field + "' not found in " + cursor.userName());
    const Variant value = cursor.value(*index);
    // No further step means Value; DS.FieldByName('Qty').AsInteger converts the field with the
    // report's rules; an unknown conversion gives std::nullopt.
    const std::string as = from + 1 < path.size() ? joinPath(path, from + 1) : "Value";
    if (equalsIgnoreCase(as, "Value"))
        return value;
    if (equalsIgnoreCase(as, "AsString") || equalsIgnoreCase(as, "DisplayText"))
        return script::toString(value, rules);
    if (equalsIgnoreCase(as, "AsInteger"))
        return script::toInteger(value, rules);
    if (equalsIgnoreCase(as, "AsFloat"))
        return script::toDouble(value, rules);
    if (equalsIgnoreCase(as, "AsBoolean"))
        return script::toBoolean(value, rules);
    if (equalsIgnoreCase(as, "IsNull"))
        return value.isNull();
    return std::nullopt;
}

// Lookup order: Engine.*, Report.Variables['x'], data sets, then template objects with overrides
// before template values.
std::optional<Variant> ReportContext::getProperty(const script::ObjectPath& path)
{
    if (path.empty())
        return std::nullopt;
    const std::string& head = path[0].name;
    const std::string property = joinPath(path, 1);
    if (equalsIgnoreCase(head, "Engine")) {
        if (equalsIgnoreCase(property, "FinalPass"))
            return state_.finalPass;
        if (equalsIgnoreCase(property, "CurY"))
            return state_.curY;
        if (equalsIgnoreCase(property, "PageNo"))
            return std::int64_t(state_.page);
        if (equalsIgnoreCase(property, "TotalPages"))
            return std::int64_t(state_.totalPages);
        if (equalsIgnoreCase(property, "PageHeight"))
            return state_.pageHeight;
        // FreeSpace is what remains below the cursor, e.g. page height 1000 and CurY 250 give 750.
        if (equalsIgnoreCase(property, "FreeSpace"))
            return state_.pageHeight - state_.curY;
        return std::nullopt;
    }
    // Only a single text index names a variable; other forms fall through to the object lookup.
    if (equalsIgnoreCase(head, "Report") && path.size() == 2 && equalsIgnoreCase(path[1].name, "Variables") &&
        path[1].index.size() == 1 && path[1].index[0].is<std::string>())
        return reportVariable(path[1].index[0].get<std::string>());
    std::size_t rest = 0;
    if (DataCursor* c = cursorOf(path, rest))
        return datasetProperty(*c, path, rest, {});
    const ObjectRef ref = findObject(head);
    if (!ref.base)
        return std::nullopt;
    // A bare object name reads as the object's own name.
    if (property.empty())
        return ref.base->name;
    if (const Variant* v = overrides_.find(*ref.base, property))
        return *v;
    return templateProperty(ref, property);
}

bool ReportContext::setProperty(const script::ObjectPath& path, const Variant& value)
{
    // Assignments need an object and a property; a single name is refused.
    if (path.size() < 2)
        return false;
    const std::string& head = path[0].name;
    if (equalsIgnoreCase(head, "Report") && path.size() == 2 && equalsIgnoreCase(path[1].name, "Variables") &&
        path[1].index.size() == 1 && path[1].index[0].is<std::string>()) {
        setVariable(path[1].index[0].get<std::string>(), value);
        return true;
    }
    const model::ObjectBase* object = findObject(head).base;
    if (!object)
        return false;
    std::string property = joinPath(path, 1);
    // Both memo text spellings are stored as Text, where templateProperty callers and Memo.Add
    // read it.
    if (equalsIgnoreCase(property, "Memo.Text") || equalsIgnoreCase(property, "Lines.Text"))
        property = "Text";
    // Any property name is accepted and stored; its effect depends on whoever reads the override.
    overrides_.set(*object, property, value);
    return true;
}

std::optional<Variant> ReportContext::callMethod(const script::ObjectPath& path,
                                                 const std::vector<Variant>& args)
{
    if (path.size() < 2)
        return std::nullopt;
    // Without an installed callback, Engine methods stay unhandled.
    if (equalsIgnoreCase(path[0].name, "Engine"))
        return engineMethods_ ? engineMethods_(joinPath(path, 1), args) : std::nullopt;
    std::size_t rest = 0;
    if (DataCursor* c = cursorOf(path, rest)) {
        const std::string method = joinPath(path, rest);
        if (equalsIgnoreCase(method, "First")) {
            c->first();
            return Variant();
        }
        if (equalsIgnoreCase(method, "Next")) {
            c->next();
            return Variant();
        }
        // Other data set calls, such as FieldByName('f') with its argument in `args`, go through
        // the property reader.
        return datasetProperty(*c, path, rest, args);
    }
    const ObjectRef ref = findObject(path[0].name);
    const model::ObjectBase* object = ref.base;
    const std::string method = joinPath(path, 1);
    if (object && (equalsIgnoreCase(method, "Memo.Clear") || equalsIgnoreCase(method, "Lines.Clear"))) {
        overrides_.set(*object, "Text", std::string());
        return Variant();
    }
    if (object && (equalsIgnoreCase(method, "Memo.Add") || equalsIgnoreCase(method, "Lines.Add")) &&
        args.size() == 1) {
        std::string text;
        // An override that holds text wins over the template's text; a non-text override is passed
        // over.
        if (const Variant* v = overrides_.find(*object, "Text"); v && v->is<std::string>())
            text = v->get<std::string>();
        else if (auto t = templateProperty(ref, "Text"); t && t->is<std::string>())
            text = t->get<std::string>();
        // Lines are joined with CRLF: text "A" plus Add('B') gives "A\r\nB", while empty text
        // gives just "B".
        if (!text.empty())
            text += "\r\n";
        text += script::toString(
            args[0], script::ValueRules{&settings_, report_.engineOptions.convertNulls, state_.now});
        overrides_.set(*object, "Text", text);
        return Variant();
    }
    return std::nullopt;
}

}  // namespace pt::engine::layout
