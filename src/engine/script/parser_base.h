#pragma once
// The token cursor and the expression pieces every script language's parser shares:
// reading and expecting tokens, node building, the nesting limit, literals and data
// references, argument lists, member access and calls.

#include "engine/script/ast.h"
#include "engine/script/lexer.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pt::engine::script {

// An operator as written (a symbol such as "+" or a word such as "mod") and its meaning.
struct OperatorSpelling {
    const char* text;
    BinaryOp op;
};

// What sets one language's words apart.
struct WordRules {
    std::span<const char* const> keywords;  // never names
    bool caseSensitive;                     // C-family text is; Pascal and Basic are not
};

class ParserBase {
protected:
    ParserBase(std::vector<Token> tokens, WordRules words);
    virtual ~ParserBase() = default;
    ParserBase(const ParserBase&) = delete;
    ParserBase& operator=(const ParserBase&) = delete;

    // Nesting beyond this is no honest template; it would only exhaust the stack.
    static constexpr int kMaxNesting = 256;
    // Operators in one chain (a + b + ...); each adds a level to the tree.
    static constexpr int kMaxChain = 4096;

    class NestingGuard {
    public:
        explicit NestingGuard(ParserBase& p);
        ~NestingGuard() { --p_.nesting_; }
        NestingGuard(const NestingGuard&) = delete;
        NestingGuard& operator=(const NestingGuard&) = delete;

    private:
        ParserBase& p_;
    };

    // The language's full expression, and the hooks where languages differ.
    virtual ExprPtr expression() = 0;
    // An element of a [ ] set literal.
    virtual ExprPtr setElement() { return expression(); }
    // Where an expression may not go on ("Expression expected" rather than "Unexpected").
    virtual bool atExpressionEnd() const { return atEnd(); }

    // ---- the cursor ----
    const Token& current() const { return tokens_[pos_]; }
    const Token& ahead(std::size_t n) const { return tokens_[std::min(pos_ + n, tokens_.size() - 1)]; }
    const Token& previous() const { return tokens_[pos_ - 1]; }
    bool atEnd() const { return current().kind == TokenKind::End; }
    void next()
    {
        if (!atEnd())
            ++pos_;
    }
    std::size_t position() const { return pos_; }
    const Token& tokenAt(std::size_t index) const { return tokens_[index]; }

    [[noreturn]] void fail(const std::string& message) const;

    bool isSymbol(std::string_view s) const
    {
        return current().kind == TokenKind::Symbol && current().text == s;
    }
    bool isWord(std::string_view w) const;
    bool isKeyword(std::string_view word) const;
    bool isName(const Token& t) const { return t.kind == TokenKind::Identifier && !isKeyword(t.text); }
    bool acceptSymbol(std::string_view s);
    bool acceptWord(std::string_view w);
    void expectSymbol(std::string_view s);
    void expectWord(std::string_view w);
    std::string expectName();

    // ---- nodes ----
    static ExprPtr node(ExprKind kind, const Token& at) { return node(kind, at.line, at.column); }
    static ExprPtr node(ExprKind kind, int line, int column);
    static StmtPtr stmtNode(StmtKind kind, const Token& at);
    static ExprPtr binary(ExprPtr left, BinaryOp op, ExprPtr right, const Token& at);
    // name := value
    static StmtPtr assignTo(const std::string& name, ExprPtr value, const Token& at);
    // target assignSymbol value, or target alone as a call statement.
    StmtPtr assignmentOrCall(ExprPtr target, std::string_view assignSymbol, const Token& at);

    // ---- expressions ----

    // operand (op operand)*, left to right; match names the operator at the cursor.
    template <class Operand, class Match>
    ExprPtr leftChain(Operand operand, Match match)
    {
        auto left = operand();
        for (int chain = 0;; ++chain) {
            if (chain > kMaxChain)
                fail("Expression is too long");
            const Token& at = current();
            const std::optional<BinaryOp> op = match();
            if (!op)
                return left;
            next();
            left = binary(std::move(left), *op, operand(), at);
        }
    }

    // operand (op operand)*, left to right, with the operators of a table.
    template <class Operand>
    ExprPtr operatorChain(Operand operand, std::span<const OperatorSpelling> operators)
    {
        return leftChain(operand, [&] { return operatorAhead(operators); });
    }

    // The table's operator at the cursor.
    std::optional<BinaryOp> operatorAhead(std::span<const OperatorSpelling> operators) const;
    // = <> < > <= >= at the cursor.
    std::optional<BinaryOp> comparisonAhead() const;

    // A literal, a data reference, a name, ( expression ) or a [ ] set.
    ExprPtr primary();
    // Expressions separated by ',' up to close, which is consumed.
    std::vector<ExprPtr> arguments(std::string_view close);
    // .name, [index] and (arguments) after a primary.
    virtual ExprPtr postfix(ExprPtr base);
    // After the '[' at open: object[arguments].
    ExprPtr index(ExprPtr object, const Token& open);
    // After the '.' at dot: the member named at the cursor.
    ExprPtr member(ExprPtr object, const Token& dot);
    // After "ds.": the quoted field name at the cursor, ds."field" as memo brackets allow.
    ExprPtr quotedField(const std::string& dataset, int line, int column);
    // A name or a member: what may stand before "(".
    static bool callable(const Expr& callee)
    {
        return callee.kind == ExprKind::Identifier || callee.kind == ExprKind::Member;
    }
    // callee(args): a function or a method call; SUM(...) and the like become aggregates.
    static ExprPtr call(ExprPtr callee, std::vector<ExprPtr> args, int line, int column);

private:
    std::vector<Token> tokens_;
    std::size_t pos_ = 0;
    int nesting_ = 0;
    WordRules words_;
};

// The base of languages that declare variables among statements (C's "int a = 1;",
// Basic's Dim): a declaration belongs to the routine being parsed, or else to the
// script, and its initial value becomes an assignment where it stands.
class DeclaringParser : public ParserBase {
public:
    Program program()
    {
        Program prog;
        auto main = std::make_unique<Stmt>();
        main->kind = StmtKind::Block;
        globals_ = &prog.globals;
        topLevel(prog, *main);
        if (!main->body.empty())
            prog.main = std::move(main);
        return prog;
    }

protected:
    using ParserBase::ParserBase;

    // Routines and main statements up to the end of the text.
    virtual void topLevel(Program& prog, Stmt& main) = 0;

    // parse() with the routine's locals as the place for declarations.
    template <class Parse>
    auto withLocals(std::vector<VarDecl>& locals, Parse parse)
    {
        std::vector<VarDecl>* outer = locals_;
        locals_ = &locals;
        auto result = parse();
        locals_ = outer;
        return result;
    }

    // "a = 1, b": readType(decl) reads what the language writes after each name.
    template <class ReadType>
    StmtPtr declarators(ReadType readType)
    {
        auto block = stmtNode(StmtKind::Block, current());
        std::vector<VarDecl>& into = locals_ ? *locals_ : *globals_;
        do {
            const Token& at = current();
            VarDecl d;
            d.name = expectName();
            readType(d);
            if (acceptSymbol("="))
                block->body.push_back(assignTo(d.name, expression(), at));
            into.push_back(std::move(d));
        } while (acceptSymbol(","));
        return block;
    }

private:
    std::vector<VarDecl>* globals_ = nullptr;
    std::vector<VarDecl>* locals_ = nullptr;  // of the routine being parsed
};

}  // namespace pt::engine::script
