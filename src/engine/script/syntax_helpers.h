#pragma once
// Rules the parsers of every script language share when they build the syntax tree.

#include "engine/script/ast.h"

#include <string_view>

namespace pt::engine::script {

// Canonical spelling of a system variable name (Page#, TotalPages, ...), or null.
const char* systemVariableName(std::string_view word);

// SUM, AVG and COUNT are always aggregates. MIN and MAX are aggregates unless written
// as the two-value functions Min(a, b): with one or three arguments, or with a band
// name as the second.
bool isAggregateCall(const Expr& call);

// A bare name that is a system variable becomes a SystemVariable node.
ExprPtr finishName(ExprPtr e);

// A deep copy (x += 1 reads and writes the same target).
ExprPtr cloneExpr(const Expr& e);

}  // namespace pt::engine::script
