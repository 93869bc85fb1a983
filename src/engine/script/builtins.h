#pragma once
// The built-in functions and constants of expressions and scripts.

#include "engine/core/variant.h"
#include "engine/script/variant_ops.h"

#include <optional>
#include <string_view>
#include <vector>

namespace pt::engine::script {

// Calls built-in `name` (any letter case). nullopt: no such built-in. Raises
// ExpressionError for a wrong argument count and EConvertError for values that do
// not convert.
std::optional<Variant> callBuiltin(std::string_view name, const std::vector<Variant>& args,
                                   const ValueRules& rules);
bool isBuiltin(std::string_view name);

// Named constants: True, False, Null, clRed and the other colours, crLf, fsBold, ...
std::optional<Variant> builtinConstant(std::string_view name);

}  // namespace pt::engine::script
