#pragma once
// The built-in functions and constants of expressions and scripts. Most built-ins take
// their arguments' values; a few take the argument nodes themselves, because they must
// not evaluate every argument (IIF evaluates only the branch it takes), read a set
// literal's members (Format's argument list) or write into an argument (Inc, Delete,
// DecodeDate and the other procedures with var parameters).

#include "engine/core/variant.h"
#include "engine/script/ast.h"
#include "engine/script/variant_ops.h"

#include <optional>
#include <string_view>
#include <vector>

namespace pt::engine::script {

// What a built-in working on argument nodes asks of the running interpreter.
class CallSite {
public:
    virtual ~CallSite() = default;
    virtual const ValueRules& rules() const = 0;
    virtual Variant evaluate(const Expr& argument) = 0;
    // Stores into an argument written as a variable, a property or an indexed text.
    virtual void assign(const Expr& target, const Variant& value) = 0;
    // Evaluates an expression that exists only as text (Get's "<ds."field">").
    virtual Variant evaluateText(std::string_view expressionText) = 0;
    virtual bool isObjectName(std::string_view name) = 0;
};

// Calls built-in `name` (any letter case) as written in an expression, with its argument
// nodes. nullopt: no such built-in. Raises ExpressionError for a wrong argument count and
// EConvertError for values that do not convert.
std::optional<Variant> callBuiltin(std::string_view name, const std::vector<ExprPtr>& args, CallSite& site);
// Calls built-in `name` on values (a bare name, Date and Time, Min and Max of two values).
// nullopt: no such built-in, or one that needs its argument nodes.
std::optional<Variant> callBuiltin(std::string_view name, const std::vector<Variant>& args,
                                   const ValueRules& rules);
bool isBuiltin(std::string_view name);

// Named constants: True, False, Null, clRed and the other colours, crLf, fsBold, ...
std::optional<Variant> builtinConstant(std::string_view name);

}  // namespace pt::engine::script
