#pragma once
// What a declared type name tells the interpreter: whether a variable of it holds a
// report object, and the value it starts with.

#include "engine/core/variant.h"

#include <string_view>

namespace pt::engine::script {

// TfrxMemoView, TObject, TComponent, ...: the variable holds an object's name.
bool isObjectType(std::string_view type);
// 0, '', False, 0.0, currency 0 or date 0 by the type; null for a type not known.
Variant defaultForType(std::string_view type);
// TMyType(x) is a cast that passes x on, unless the name is a built-in.
bool isTypeCastName(std::string_view name);

}  // namespace pt::engine::script
