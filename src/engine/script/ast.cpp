#include "engine/script/ast.h"

#include "base/strings.h"

namespace pt::engine::script {

namespace {

std::string bandName(const Expr& e)
{
    if (e.kind == ExprKind::Identifier || e.kind == ExprKind::Variable)
        return e.name;
    if (e.kind == ExprKind::Literal && e.value.is<std::string>())
        return e.value.get<std::string>();
    return {};
}

int flagsOf(const Expr& e)
{
    if (e.kind == ExprKind::Literal && e.value.is<std::int64_t>())
        return int(e.value.get<std::int64_t>());
    return 0;
}

template <class Visit>
void walk(const Expr& e, Visit&& visit)
{
    if (!visit(e))
        return;
    if (e.object)
        walk(*e.object, visit);
    for (const auto& a : e.args)
        walk(*a, visit);
}

}  // namespace

AggregateInfo aggregateInfo(const Expr& aggregate)
{
    AggregateInfo info;
    const auto& n = aggregate.name;
    const auto& args = aggregate.args;
    if (equalsIgnoreCase(n, "COUNT")) {
        info.function = AggregateFunction::Count;
        if (!args.empty())
            info.band = bandName(*args[0]);
        if (args.size() > 1)
            info.flags = flagsOf(*args[1]);
        return info;
    }
    info.function = equalsIgnoreCase(n, "AVG")   ? AggregateFunction::Avg
                    : equalsIgnoreCase(n, "MIN") ? AggregateFunction::Min
                    : equalsIgnoreCase(n, "MAX") ? AggregateFunction::Max
                                                 : AggregateFunction::Sum;
    if (!args.empty())
        info.expression = args[0].get();
    if (args.size() > 1)
        info.band = bandName(*args[1]);
    if (args.size() > 2)
        info.flags = flagsOf(*args[2]);
    return info;
}

void collectAggregates(const Expr& root, std::vector<const Expr*>& out)
{
    walk(root, [&](const Expr& e) {
        if (e.kind != ExprKind::Aggregate)
            return true;
        out.push_back(&e);
        return false;
    });
}

void collectDataFields(const Expr& root, std::vector<const Expr*>& out)
{
    walk(root, [&](const Expr& e) {
        if (e.kind == ExprKind::DataField)
            out.push_back(&e);
        return true;
    });
}

bool usesTotalPages(const Expr& root)
{
    bool found = false;
    walk(root, [&](const Expr& e) {
        if ((e.kind == ExprKind::SystemVariable || e.kind == ExprKind::Variable) &&
            (equalsIgnoreCase(e.name, "TotalPages") || equalsIgnoreCase(e.name, "TotalPages#")))
            found = true;
        return !found;
    });
    return found;
}

}  // namespace pt::engine::script
