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

// Script languages of a template's ScriptLanguage attribute. Only PascalScript is
// interpreted; the others raise ExpressionError "Script language ... is not supported"
// when their script holds any code.
enum class ScriptLanguage { Pascal, Cpp, Basic, JScript, Unknown };
ScriptLanguage scriptLanguageFromName(std::string_view name);  // "" -> Pascal

}  // namespace pt::engine::script
