#pragma once
// The built-ins that take their argument nodes, as entries of the built-in table use
// them. Each evaluates only what it needs, in source order; the table has checked the
// argument count.

#include "engine/script/builtins.h"

#include <vector>

namespace pt::engine::script {

using ArgumentNodes = std::vector<ExprPtr>;

// IIF(condition, a, b): only the branch taken is evaluated.
Variant lazyIif(const ArgumentNodes& a, CallSite& s);
// Format('%d-%s', [n, s]): the set literal is the argument list.
Variant formatWithArgumentSet(const ArgumentNodes& a, CallSite& s);
// Procedures that write into their var parameters.
Variant incrementVariable(const ArgumentNodes& a, CallSite& s);
Variant decrementVariable(const ArgumentNodes& a, CallSite& s);
Variant deleteCharacters(const ArgumentNodes& a, CallSite& s);
Variant insertCharacters(const ArgumentNodes& a, CallSite& s);
Variant setTextLength(const ArgumentNodes& a, CallSite& s);
Variant decodeDateInto(const ArgumentNodes& a, CallSite& s);
Variant decodeTimeInto(const ArgumentNodes& a, CallSite& s);
// Names of report objects and fields given as text.
Variant findObject(const ArgumentNodes& a, CallSite& s);
Variant getByName(const ArgumentNodes& a, CallSite& s);
Variant isAssigned(const ArgumentNodes& a, CallSite& s);
// No windows here: a message is shown to nobody, and a question gets its default answer.
Variant showMessage(const ArgumentNodes& a, CallSite& s);
Variant inputBox(const ArgumentNodes& a, CallSite& s);
Variant raiseException(const ArgumentNodes& a, CallSite& s);

}  // namespace pt::engine::script
