// The parsers of the four script languages and of memo expressions. The first byte
// picks the grammar; the rest is the source. Syntax errors are expected; nothing is
// run (the interpreter has no step budget, so a parsed loop could run forever).

#include "engine/script/lexer.h"
#include "engine/script/memo_expansion.h"
#include "engine/script/parser.h"
#include "engine/script/script_error.h"
#include "fuzz_input.h"

#include <cstddef>
#include <cstdint>

namespace {

using namespace pt::engine::script;

void parse(std::uint8_t grammar, std::string_view source)
{
    switch (grammar % 6) {
    case 0: parseExpression(source); break;
    case 1: parseProgram(source); break;
    case 2: parseCFamilyProgram(source); break;  // C++Script and JScript share one grammar
    case 3: parseBasicProgram(source); break;
    case 4: compileMemo(source); break;
    case 5:
        tokenize(source, Dialect::Pascal);
        tokenize(source, Dialect::CFamily);
        tokenize(source, Dialect::Basic);
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    pt::fuzz::FuzzInput input(data, size);
    const std::uint8_t grammar = input.byte();
    try {
        parse(grammar, input.rest());
    } catch (const SyntaxError&) {
    }
    return 0;
}
