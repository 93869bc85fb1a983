/*
 * Reads facts out of expression trees and holds parser rules shared by the memo and script
 * parsers. aggregateInfo maps an Aggregate node's written arguments onto a function, value
 * expression, band and flags. The two collectors walk a tree depth-first, object before arguments,
 * and gather node addresses that stay valid while the tree lives. systemVariableName,
 * isAggregateCall and finishName decide how a parsed name or call is classified, and cloneExpr
 * deep-copies a subtree.
 */
#include "engine/script/ast.h"

#include "base/strings.h"
#include "engine/script/syntax_helpers.h"

#include <array>

namespace pt::engine::script {

namespace {

// A band may be written as a bare name, as <Name> or as a string literal. Any other form yields
// the empty name, which means the memo's own band.
std::string bandName(const Expr& e)
{
    if (e.kind == ExprKind::Identifier || e.kind == ExprKind::Variable)
        return e.name;
    if (e.kind == ExprKind::Literal && e.value.is<std::string>())
        return e.value.get<std::string>();
    return {};
}

// Only an integer literal counts. A computed flags expression reads as 0.
int flagsOf(const Expr& e)
{
    if (e.kind == ExprKind::Literal && e.value.is<std::int64_t>())
        return int(e.value.get<std::int64_t>());
    return 0;
}

// Preorder walk. When visit returns false, that node's children are skipped, which is how
// collectAggregates stops at the outermost aggregate.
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
    // COUNT has no value expression, so its band is the first argument and its flags the second.
    // The other functions shift both by one. For example, SUM(x, MasterData1, 2) gives expression
    // x, band MasterData1 and flags 2.
    if (equalsIgnoreCase(n, "COUNT")) {
        info.function = AggregateFunction::Count;
        if (!args.empty())
            info.band = bandName(*args[0]);
        if (args.size() > 1)
            info.flags = flagsOf(*args[1]);
        return info;
    }
    // With COUNT already handled, any name that is not AVG, MIN or MAX is read as Sum.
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
        // Returning false keeps aggregates nested inside this one out of the list.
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

}  // namespace pt::engine::script

// ---- shared parser rules ----

namespace pt::engine::script {

const char* systemVariableName(std::string_view word)
{
    // Matching ignores case, and the table's canonical spelling is returned. It is a static
    // string, so the pointer outlives any caller; "page#" yields "Page#".
    static constexpr std::array names = {
        "Page", "Page#", "TotalPages", "TotalPages#", "Line", "Line#", "CopyName#", "Date", "Time",
    };
    for (const char* s : names)
        if (equalsIgnoreCase(word, s))
            return s;
    return nullptr;
}

bool isAggregateCall(const Expr& call)
{
    const auto& n = call.name;
    // SUM and AVG take one to three arguments, COUNT one or two.
    if (equalsIgnoreCase(n, "SUM") || equalsIgnoreCase(n, "AVG"))
        return !call.args.empty() && call.args.size() <= 3;
    if (equalsIgnoreCase(n, "COUNT"))
        return !call.args.empty() && call.args.size() <= 2;
    if (equalsIgnoreCase(n, "MIN") || equalsIgnoreCase(n, "MAX")) {
        if (call.args.size() == 1 || call.args.size() == 3)
            return true;
        // With two arguments, MIN and MAX also name the plain two-value built-ins. The call counts
        // as an aggregate only when the second argument is a bare identifier, taken as a band, so
        // MIN(x, 5) stays an ordinary call.
        return call.args.size() == 2 && call.args[1]->kind == ExprKind::Identifier;
    }
    return false;
}

ExprPtr finishName(ExprPtr e)
{
    // Only Identifier nodes are renamed. A name written as <Page#> arrives as a Variable and keeps
    // that kind.
    if (e->kind == ExprKind::Identifier) {
        if (const char* sys = systemVariableName(e->name)) {
            e->kind = ExprKind::SystemVariable;
            e->name = sys;
        }
    }
    return e;
}

// Copies every field and recurses into object and args, so the clone owns a separate subtree.
// Pointers kept as keys into the source tree do not refer to it.
ExprPtr cloneExpr(const Expr& e)
{
    auto c = std::make_unique<Expr>();
    c->kind = e.kind;
    c->value = e.value;
    c->name = e.name;
    c->dataset = e.dataset;
    c->field = e.field;
    c->unaryOp = e.unaryOp;
    c->binaryOp = e.binaryOp;
    c->isIn = e.isIn;
    c->isRange = e.isRange;
    c->hadParentheses = e.hadParentheses;
    if (e.object)
        c->object = cloneExpr(*e.object);
    for (const auto& a : e.args)
        c->args.push_back(cloneExpr(*a));
    c->line = e.line;
    c->column = e.column;
    return c;
}

}  // namespace pt::engine::script
