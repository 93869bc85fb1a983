#pragma once
// What an interpreter keeps between calls: the parsed script, its routines, globals and
// constants, the names bound from outside, the cached expression trees and the frames of
// the routines running now.

#include "base/strings.h"
#include "engine/script/ast.h"
#include "engine/script/context.h"
#include "engine/script/interpreter.h"

#include <map>
#include <string>
#include <vector>

namespace pt::engine::script {

// Deep enough for any honest recursion in a template, shallow enough for the C++ stack.
constexpr int kMaxCallDepth = 200;
constexpr int kMaxVariableDepth = 32;

struct Slot {
    Variant value;
    bool isObject = false;  // holds the name of a report object (Sender, a TfrxMemoView var)
};
using Scope = std::map<std::string, Slot, LessIgnoreCase>;

// How a statement ends: on to the next one, or out of a loop or routine.
enum class Flow { Normal, Break, Continue, Exit };

struct Frame {
    const Routine* routine = nullptr;
    Scope locals;
    std::vector<ObjectPath> withPaths;
};

struct Interpreter::State {
    Program program;
    std::map<std::string, const Routine*, LessIgnoreCase> routines;
    Scope globals;
    std::map<std::string, Variant, LessIgnoreCase> constants;
    std::map<std::string, Variant, LessIgnoreCase> bindings;
    std::map<std::string, ExprPtr, std::less<>> cache;
    std::vector<Frame> frames{Frame{}};
    std::vector<std::string> variablesInUse;
    int depth = 0;
};

}  // namespace pt::engine::script
