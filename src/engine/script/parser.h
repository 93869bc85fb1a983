#pragma once
// Parsers of PascalScript text. All raise SyntaxError on text that does not parse.

#include "engine/script/ast.h"

#include <string_view>

namespace pt::engine::script {

// One expression, as written in a memo's brackets, a Condition, a Filter, a
// Highlight condition or a report variable's value. Inside memo brackets a data
// field may be written bare: ds."field".
ExprPtr parseExpression(std::string_view text);

// A whole script: optional var/const sections, procedures and functions, and an
// optional main block ending in "end.".
Program parseProgram(std::string_view text);

// A C++Script or JScript script: global declarations, functions (typed C-style or
// JScript "function"), and main code (a top-level { } block or top-level statements).
Program parseCFamilyProgram(std::string_view text);

// A BasicScript script: Dim, Sub and Function blocks, and main statements at the top.
Program parseBasicProgram(std::string_view text);

// Script languages of a template's ScriptLanguage attribute; an unknown name is an
// error when its script holds code ("Script language ... is not supported").
enum class ScriptLanguage { Pascal, Cpp, Basic, JScript, Unknown };
ScriptLanguage scriptLanguageFromName(std::string_view name);  // "" -> Pascal

}  // namespace pt::engine::script
