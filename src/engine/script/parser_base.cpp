/*
 * Holds the token cursor and the expression pieces shared by the script parsers. Token tests and
 * expectations follow the language's keyword and case rules, and every failure raises SyntaxError
 * at the current token's line and column. primary reads one operand. postfix then applies member
 * access, indexing and calls for as long as such a symbol follows, and passes the result to
 * finishName. expression(), setElement() and atExpressionEnd() are supplied by each language, so
 * nested operands go back through that language's own grammar.
 */
#include "engine/script/parser_base.h"

#include "base/strings.h"
#include "engine/script/script_error.h"
#include "engine/script/syntax_helpers.h"

namespace pt::engine::script {

ParserBase::ParserBase(std::vector<Token> tokens, WordRules words) : tokens_(std::move(tokens)), words_(words)
{
}

ParserBase::NestingGuard::NestingGuard(ParserBase& p) : p_(p)
{
    // The count rises before the check, so the 257th nested level fails; the destructor lowers it
    // again when the guarded parse returns.
    if (++p_.nesting_ > kMaxNesting)
        p_.fail("Text nests too deeply");
}

void ParserBase::fail(const std::string& message) const
{
    const Token& t = current();
    // The position always comes from the current token; at the End token the message gains a
    // suffix, because that token has no text to quote.
    throw SyntaxError(t.kind == TokenKind::End ? message + " (unexpected end of text)" : message, t.line,
                      t.column);
}

bool ParserBase::isKeyword(std::string_view word) const
{
    // This is a linear scan of the language's table, using its case rule, so in Pascal "BEGIN"
    // matches "begin".
    for (const char* k : words_.keywords)
        if (words_.caseSensitive ? word == k : equalsIgnoreCase(word, k))
            return true;
    return false;
}

bool ParserBase::isWord(std::string_view w) const
{
    // Only identifier tokens count as words; a symbol or string token with the same text never
    // matches.
    if (current().kind != TokenKind::Identifier)
        return false;
    return words_.caseSensitive ? current().text == w : equalsIgnoreCase(current().text, w);
}

bool ParserBase::acceptSymbol(std::string_view s)
{
    if (!isSymbol(s))
        return false;
    next();
    return true;
}

bool ParserBase::acceptWord(std::string_view w)
{
    if (!isWord(w))
        return false;
    next();
    return true;
}

void ParserBase::expectSymbol(std::string_view s)
{
    if (!acceptSymbol(s))
        fail("'" + std::string(s) + "' expected");
}

void ParserBase::expectWord(std::string_view w)
{
    if (!acceptWord(w))
        fail("'" + std::string(w) + "' expected");
}

std::string ParserBase::expectName()
{
    // Keywords are rejected here, so a language's reserved word cannot be declared or used as a
    // name.
    if (!isName(current()))
        fail("Identifier expected");
    std::string name = current().text;
    next();
    return name;
}

ExprPtr ParserBase::node(ExprKind kind, int line, int column)
{
    auto e = std::make_unique<Expr>();
    e->kind = kind;
    e->line = line;
    e->column = column;
    return e;
}

StmtPtr ParserBase::stmtNode(StmtKind kind, const Token& at)
{
    auto s = std::make_unique<Stmt>();
    s->kind = kind;
    s->line = at.line;
    s->column = at.column;
    return s;
}

ExprPtr ParserBase::binary(ExprPtr left, BinaryOp op, ExprPtr right, const Token& at)
{
    auto e = node(ExprKind::Binary, at);
    e->binaryOp = op;
    e->args.push_back(std::move(left));
    e->args.push_back(std::move(right));
    return e;
}

StmtPtr ParserBase::assignTo(const std::string& name, ExprPtr value, const Token& at)
{
    auto assign = stmtNode(StmtKind::Assign, at);
    auto target = node(ExprKind::Identifier, at);
    target->name = name;
    assign->target = std::move(target);
    assign->expr = std::move(value);
    return assign;
}

StmtPtr ParserBase::assignmentOrCall(ExprPtr target, std::string_view assignSymbol, const Token& at)
{
    // Without the assignment symbol, the target stands alone as an expression statement, e.g.
    // "Foo(1)" as a call.
    if (acceptSymbol(assignSymbol)) {
        auto s = stmtNode(StmtKind::Assign, at);
        s->target = std::move(target);
        s->expr = expression();
        return s;
    }
    auto s = stmtNode(StmtKind::Expression, at);
    s->expr = std::move(target);
    return s;
}

std::optional<BinaryOp> ParserBase::operatorAhead(std::span<const OperatorSpelling> operators) const
{
    // Symbol tokens must match a table entry's text exactly; any other token is tried as a word,
    // so a word operator matches under the language's case rule.
    const bool symbol = current().kind == TokenKind::Symbol;
    for (const auto& o : operators)
        if (symbol ? current().text == o.text : isWord(o.text))
            return o.op;
    return std::nullopt;
}

std::optional<BinaryOp> ParserBase::comparisonAhead() const
{
    static constexpr OperatorSpelling comparisons[] = {
        {"=", BinaryOp::Equal},   {"<>", BinaryOp::NotEqual},  {"<", BinaryOp::Less},
        {">", BinaryOp::Greater}, {"<=", BinaryOp::LessEqual}, {">=", BinaryOp::GreaterEqual},
    };
    // Matching is on the whole token text, so "<" never matches a "<=" token.
    return operatorAhead(comparisons);
}

ExprPtr ParserBase::primary()
{
    const Token& at = current();
    switch (at.kind) {
    case TokenKind::Integer:
    case TokenKind::Float:
    case TokenKind::String: {
        auto e = node(ExprKind::Literal, at);
        if (at.kind == TokenKind::Integer)
            e->value = at.integer;
        else if (at.kind == TokenKind::Float)
            e->value = at.number;
        else
            e->value = at.text;
        next();
        return e;
    }
    case TokenKind::DataRef: {
        // A data reference without a dataset becomes a variable named by the token text; with one
        // it becomes a dataset field.
        auto e = node(at.dataset.empty() ? ExprKind::Variable : ExprKind::DataField, at);
        if (at.dataset.empty()) {
            e->name = at.text;
        } else {
            e->dataset = at.dataset;
            e->field = at.text;
        }
        next();
        return e;
    }
    case TokenKind::Identifier: {
        // A keyword cannot start an operand, e.g. "then" where a value is due.
        if (isKeyword(at.text))
            fail("Unexpected '" + at.text + "'");
        auto e = node(ExprKind::Identifier, at);
        e->name = at.text;
        next();
        return e;
    }
    case TokenKind::Symbol:
        // A parenthesised expression returns the inner node itself; no wrapper node records the
        // parentheses.
        if (acceptSymbol("(")) {
            auto e = expression();
            expectSymbol(")");
            return e;
        }
        if (isSymbol("[")) {
            auto e = node(ExprKind::Set, at);
            next();
            // "[]" gives a Set node with no elements.
            if (!isSymbol("]")) {
                do
                    e->args.push_back(setElement());
                while (acceptSymbol(","));
            }
            expectSymbol("]");
            return e;
        }
        break;
    default: break;
    }
    // Reached by any token that cannot start an operand; atExpressionEnd lets a language report
    // "Expression expected" at tokens that end an expression, not only at End.
    fail(atExpressionEnd() ? "Expression expected" : "Unexpected '" + at.text + "'");
}

std::vector<ExprPtr> ParserBase::arguments(std::string_view close)
{
    std::vector<ExprPtr> args;
    // A closing symbol right away gives an empty list, so "f()" has zero arguments.
    if (!isSymbol(close)) {
        do
            args.push_back(expression());
        while (acceptSymbol(","));
    }
    expectSymbol(close);
    return args;
}

ExprPtr ParserBase::index(ExprPtr object, const Token& open)
{
    auto e = node(ExprKind::Index, open);
    e->object = std::move(object);
    e->args = arguments("]");
    return e;
}

ExprPtr ParserBase::member(ExprPtr object, const Token& dot)
{
    if (current().kind != TokenKind::Identifier)
        fail("Identifier expected");
    auto e = node(ExprKind::Member, dot);
    e->name = current().text;
    e->object = std::move(object);
    next();
    return e;
}

ExprPtr ParserBase::quotedField(const std::string& dataset, int line, int column)
{
    auto e = node(ExprKind::DataField, line, column);
    e->dataset = dataset;
    // Precondition: the cursor is on a QuotedName token, as postfix checks before calling.
    e->field = current().text;
    next();
    return e;
}

ExprPtr ParserBase::call(ExprPtr callee, std::vector<ExprPtr> args, int line, int column)
{
    auto e = node(ExprKind::Call, line, column);
    e->hadParentheses = true;
    e->name = callee->name;
    // For "obj.Method(x)" the Member node is dropped: its object moves into the call, and its name
    // becomes the call's name.
    if (callee->kind == ExprKind::Member)
        e->object = std::move(callee->object);
    e->args = std::move(args);
    // Only calls without an object can become aggregates; the name is uppercased, so "sum(x)" and
    // "SUM(x)" give the same node.
    if (!e->object && isAggregateCall(*e)) {
        e->kind = ExprKind::Aggregate;
        e->name = toUpperAscii(e->name);
    }
    return e;
}

ExprPtr ParserBase::postfix(ExprPtr base)
{
    for (;;) {
        const Token& at = current();
        if (acceptSymbol(".")) {
            // ds."field" is read only when the base is a bare name; otherwise member() reports
            // "Identifier expected" for the quoted token.
            if (current().kind == TokenKind::QuotedName && base->kind == ExprKind::Identifier)
                base = quotedField(base->name, at.line, at.column);
            else
                base = member(std::move(base), at);
        } else if (acceptSymbol("[")) {
            base = index(std::move(base), at);
        } else if (acceptSymbol("(")) {
            // A literal or an indexed value cannot be called, e.g. "1(2)" fails.
            if (!callable(*base))
                fail("Cannot call this expression");
            base = call(std::move(base), arguments(")"), at.line, at.column);
        } else {
            // When no '.', '[' or '(' follows, the chain is complete and the language's finishName
            // receives the last node.
            return finishName(std::move(base));
        }
    }
}

}  // namespace pt::engine::script
