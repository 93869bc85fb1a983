#pragma once
// Tokens of PascalScript text. Comments ({ }, (* *), //) are skipped; a string is one
// token even when written as pieces ('a'#13#10'b'); <ds."field"> and <Name> are one
// token each when they read as a data reference, otherwise "<" is an operator.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pt::engine::script {

enum class TokenKind {
    Identifier,  // text: the name as written (may end in '#': Page#)
    Integer,     // integer
    Float,       // number
    String,      // text: the decoded UTF-8 string
    QuotedName,  // text: "field" without its quotes
    DataRef,     // dataset + text: <dataset."field"> (dataset empty for <Name>)
    Symbol,      // text: ( ) [ ] , ; : . .. := + - * / = <> < > <= >= ^ @
                 // and in C-family text also { } == != && || ! ~ % & | ? ++ -- += -= *= /= << >>
    End,
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;
    std::string dataset;
    std::int64_t integer = 0;
    double number = 0;
    int line = 1;
    int column = 1;
    std::size_t offset = 0;  // byte offset in the source
};

// Pascal: { } and (* *) comments, '..' strings with #13 codes.
// CFamily (C++Script, JScript): /* */ comments, "..", '..' strings with \ escapes,
// { } braces, C operators, "#language" lines skipped.
// Basic (BasicScript): ' and Rem comments, ".." strings with "", &H hex, line ends as
// "\n" symbol tokens (a trailing " _" continues the line).
enum class Dialect { Pascal, CFamily, Basic };

std::vector<Token> tokenize(std::string_view source, Dialect dialect = Dialect::Pascal);

}  // namespace pt::engine::script
