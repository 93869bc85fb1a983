// C++Script and JScript: C-family syntax over the same tree as PascalScript.

#include "base/strings.h"
#include "engine/script/lexer.h"
#include "engine/script/parser.h"
#include "engine/script/script_error.h"
#include "engine/script/syntax_helpers.h"

#include <array>

namespace pt::engine::script {

namespace {

constexpr std::array kCKeywords = {
    "if", "else", "while", "do", "for", "switch", "case", "default", "return", "break",
    "continue", "try", "catch", "finally", "var", "function", "void", "new", "delete",
};

bool isCKeyword(std::string_view word)
{
    for (const char* k : kCKeywords)
        if (word == k)  // C-family keywords are case-sensitive
            return true;
    return false;
}

class CParser {
public:
    explicit CParser(std::string_view source) : tokens_(tokenize(source, Dialect::CFamily)) {}

    Program program()
    {
        Program prog;
        auto main = std::make_unique<Stmt>();
        main->kind = StmtKind::Block;
        globals_ = &prog.globals;
        while (!atEnd()) {
            if (isSymbol(";")) {
                next();
            } else if (isWord("function")) {
                prog.routines.push_back(jsFunction());
            } else if (startsCFunction()) {
                prog.routines.push_back(cFunction());
            } else if (isSymbol("{") && main->body.empty()) {
                // C++Script's main block
                auto block = blockStatement();
                for (auto& st : block->body)
                    main->body.push_back(std::move(st));
            } else {
                auto st = statement();
                if (st->kind != StmtKind::Empty)
                    main->body.push_back(std::move(st));
            }
        }
        if (!main->body.empty())
            prog.main = std::move(main);
        return prog;
    }

private:
    static constexpr int kMaxNesting = 256;
    static constexpr int kMaxChain = 4096;

    std::vector<Token> tokens_;
    std::size_t pos_ = 0;
    int nesting_ = 0;
    std::vector<VarDecl>* globals_ = nullptr;
    std::vector<VarDecl>* locals_ = nullptr;  // of the routine being parsed

    class NestingGuard {
    public:
        explicit NestingGuard(CParser& p) : p_(p)
        {
            if (++p_.nesting_ > kMaxNesting)
                p_.fail("Text nests too deeply");
        }
        ~NestingGuard() { --p_.nesting_; }
        NestingGuard(const NestingGuard&) = delete;
        NestingGuard& operator=(const NestingGuard&) = delete;

    private:
        CParser& p_;
    };

    const Token& current() const { return tokens_[pos_]; }
    const Token& ahead(std::size_t n) const { return tokens_[std::min(pos_ + n, tokens_.size() - 1)]; }
    bool atEnd() const { return current().kind == TokenKind::End; }
    void next()
    {
        if (!atEnd())
            ++pos_;
    }
    [[noreturn]] void fail(const std::string& message) const
    {
        const Token& t = current();
        throw SyntaxError(t.kind == TokenKind::End ? message + " (unexpected end of text)" : message, t.line,
                          t.column);
    }
    bool isSymbol(std::string_view s) const
    {
        return current().kind == TokenKind::Symbol && current().text == s;
    }
    bool isWord(std::string_view w) const
    {
        return current().kind == TokenKind::Identifier && current().text == w;
    }
    bool accept(std::string_view s)
    {
        if (!isSymbol(s))
            return false;
        next();
        return true;
    }
    void expect(std::string_view s)
    {
        if (!accept(s))
            fail("'" + std::string(s) + "' expected");
    }
    bool isName(const Token& t) const { return t.kind == TokenKind::Identifier && !isCKeyword(t.text); }
    std::string expectName()
    {
        if (!isName(current()))
            fail("Identifier expected");
        std::string n = current().text;
        next();
        return n;
    }

    ExprPtr node(ExprKind kind, const Token& at) const
    {
        auto e = std::make_unique<Expr>();
        e->kind = kind;
        e->line = at.line;
        e->column = at.column;
        return e;
    }
    StmtPtr stmtNode(StmtKind kind, const Token& at) const
    {
        auto s = std::make_unique<Stmt>();
        s->kind = kind;
        s->line = at.line;
        s->column = at.column;
        return s;
    }

    // ---- declarations ----

    // "int F(" or "void F(" at the top level.
    bool startsCFunction() const
    {
        return (isName(current()) || isWord("void")) && isName(ahead(1)) && ahead(2).kind == TokenKind::Symbol &&
               ahead(2).text == "(";
    }

    std::unique_ptr<Routine> cFunction()
    {
        auto r = std::make_unique<Routine>();
        r->line = current().line;
        r->isFunction = !isWord("void");
        r->resultType = current().text;
        next();
        r->name = expectName();
        expect("(");
        while (!isSymbol(")")) {
            VarDecl p;
            if (isName(current()) && isName(ahead(1))) {
                p.typeName = current().text;
                next();
            }
            if (accept("&"))
                p.byReference = true;
            p.name = expectName();
            r->parameters.push_back(std::move(p));
            if (!accept(","))
                break;
        }
        expect(")");
        routineBody(*r);
        return r;
    }

    std::unique_ptr<Routine> jsFunction()
    {
        auto r = std::make_unique<Routine>();
        r->line = current().line;
        r->isFunction = true;
        next();
        r->name = expectName();
        expect("(");
        while (!isSymbol(")")) {
            VarDecl p;
            p.name = expectName();
            r->parameters.push_back(std::move(p));
            if (!accept(","))
                break;
        }
        expect(")");
        routineBody(*r);
        return r;
    }

    void routineBody(Routine& r)
    {
        std::vector<VarDecl>* outer = locals_;
        locals_ = &r.locals;
        r.body = blockStatement();
        locals_ = outer;
    }

    // "int a = 1, b;" or "var a = 1, b;": declared where the routine (or the script)
    // keeps its variables, initialised by an assignment at this point.
    StmtPtr declaration(std::string typeName)
    {
        auto block = stmtNode(StmtKind::Block, current());
        std::vector<VarDecl>* into = locals_ ? locals_ : globals_;
        do {
            const Token& at = current();
            VarDecl d;
            d.name = expectName();
            d.typeName = typeName;
            if (accept("=")) {
                auto assign = stmtNode(StmtKind::Assign, at);
                auto target = node(ExprKind::Identifier, at);
                target->name = d.name;
                assign->target = std::move(target);
                assign->expr = expression();
                block->body.push_back(std::move(assign));
            }
            into->push_back(std::move(d));
        } while (accept(","));
        expect(";");
        return block;
    }

    // ---- statements ----

    StmtPtr blockStatement()
    {
        auto s = stmtNode(StmtKind::Block, current());
        expect("{");
        while (!isSymbol("}")) {
            if (atEnd())
                fail("'}' expected");
            auto st = statement();
            if (st->kind != StmtKind::Empty)
                s->body.push_back(std::move(st));
        }
        expect("}");
        return s;
    }

    StmtPtr condition(StmtKind kind, const Token& at)
    {
        auto s = stmtNode(kind, at);
        expect("(");
        s->condition = expression();
        expect(")");
        return s;
    }

    StmtPtr statement()
    {
        NestingGuard guard(*this);
        const Token& at = current();
        if (accept(";"))
            return stmtNode(StmtKind::Empty, at);
        if (isSymbol("{"))
            return blockStatement();
        if (current().kind == TokenKind::Identifier) {
            const std::string& w = current().text;
            if (w == "if") {
                next();
                auto s = condition(StmtKind::If, at);
                s->body.push_back(statement());
                if (isWord("else")) {
                    next();
                    s->elseBody.push_back(statement());
                }
                return s;
            }
            if (w == "while") {
                next();
                auto s = condition(StmtKind::While, at);
                s->body.push_back(statement());
                return s;
            }
            if (w == "do") {
                next();
                auto s = stmtNode(StmtKind::Repeat, at);
                s->body.push_back(statement());
                if (!isWord("while"))
                    fail("'while' expected");
                next();
                expect("(");
                auto negated = node(ExprKind::Unary, at);
                negated->unaryOp = UnaryOp::Not;
                negated->args.push_back(expression());
                s->condition = std::move(negated);
                expect(")");
                accept(";");
                return s;
            }
            if (w == "for") {
                next();
                return forStatement(at);
            }
            if (w == "switch") {
                next();
                return switchStatement(at);
            }
            if (w == "return") {
                next();
                auto s = stmtNode(StmtKind::Exit, at);
                if (!isSymbol(";"))
                    s->expr = expression();
                expect(";");
                return s;
            }
            if (w == "break" || w == "continue") {
                next();
                expect(";");
                return stmtNode(w == "break" ? StmtKind::Break : StmtKind::Continue, at);
            }
            if (w == "try") {
                next();
                return tryStatement(at);
            }
            if (w == "var") {
                next();
                return declaration("");
            }
            if (isName(current()) && isName(ahead(1))) {
                std::string type = current().text;
                next();
                return declaration(type);
            }
        }
        auto s = simpleStatement();
        expect(";");
        return s;
    }

    // An assignment, ++/--, or a call; no trailing ';'.
    StmtPtr simpleStatement()
    {
        const Token& at = current();
        if (isSymbol("++") || isSymbol("--")) {
            const bool inc = isSymbol("++");
            next();
            auto target = unary();
            return stepAssign(std::move(target), inc ? BinaryOp::Add : BinaryOp::Subtract, nullptr, at);
        }
        auto target = expression();
        if (accept("=")) {
            auto s = stmtNode(StmtKind::Assign, at);
            s->target = std::move(target);
            s->expr = expression();
            return s;
        }
        static const std::pair<const char*, BinaryOp> compound[] = {
            {"+=", BinaryOp::Add}, {"-=", BinaryOp::Subtract}, {"*=", BinaryOp::Multiply}, {"/=", BinaryOp::Divide}};
        for (const auto& [sym, op] : compound)
            if (accept(sym))
                return stepAssign(std::move(target), op, expression(), at);
        if (accept("++"))
            return stepAssign(std::move(target), BinaryOp::Add, nullptr, at);
        if (accept("--"))
            return stepAssign(std::move(target), BinaryOp::Subtract, nullptr, at);
        auto s = stmtNode(StmtKind::Expression, at);
        s->expr = std::move(target);
        return s;
    }

    // target op= amount (amount null: 1)
    StmtPtr stepAssign(ExprPtr target, BinaryOp op, ExprPtr amount, const Token& at)
    {
        if (!amount) {
            amount = node(ExprKind::Literal, at);
            amount->value = std::int64_t(1);
        }
        auto value = node(ExprKind::Binary, at);
        value->binaryOp = op;
        value->args.push_back(cloneExpr(*target));
        value->args.push_back(std::move(amount));
        auto s = stmtNode(StmtKind::Assign, at);
        s->target = std::move(target);
        s->expr = std::move(value);
        return s;
    }

    // for (init; condition; step) body: { init; while (condition) { body } then step }
    StmtPtr forStatement(const Token& at)
    {
        auto outer = stmtNode(StmtKind::Block, at);
        expect("(");
        if (!accept(";")) {
            if (isWord("var")) {
                next();
                outer->body.push_back(declaration(""));
            } else if (isName(current()) && isName(ahead(1))) {
                std::string type = current().text;
                next();
                outer->body.push_back(declaration(type));
            } else {
                outer->body.push_back(simpleStatement());
                expect(";");
            }
        }
        auto loop = stmtNode(StmtKind::While, at);
        if (isSymbol(";")) {
            loop->condition = node(ExprKind::Literal, at);
            loop->condition->value = true;
        } else {
            loop->condition = expression();
        }
        expect(";");
        while (!isSymbol(")")) {
            loop->elseBody.push_back(simpleStatement());
            if (!accept(","))
                break;
        }
        expect(")");
        loop->body.push_back(statement());
        outer->body.push_back(std::move(loop));
        return outer;
    }

    // Each case runs to its "break"; labels without statements share the next body.
    StmtPtr switchStatement(const Token& at)
    {
        auto s = stmtNode(StmtKind::Case, at);
        expect("(");
        s->condition = expression();
        expect(")");
        expect("{");
        std::vector<ExprPtr> pendingLabels;
        bool inDefault = false;
        std::vector<StmtPtr>* body = nullptr;
        while (!isSymbol("}")) {
            if (atEnd())
                fail("'}' expected");
            if (isWord("case") || isWord("default")) {
                if (isWord("case")) {
                    next();
                    pendingLabels.push_back(expression());
                } else {
                    next();
                    inDefault = true;
                }
                expect(":");
                body = nullptr;
                continue;
            }
            if (!body) {
                if (inDefault) {
                    body = &s->elseBody;
                    inDefault = false;
                    pendingLabels.clear();
                } else {
                    if (pendingLabels.empty())
                        fail("'case' expected");
                    CaseBranch branch;
                    branch.labels = std::move(pendingLabels);
                    pendingLabels.clear();
                    branch.body = stmtNode(StmtKind::Block, current());
                    s->branches.push_back(std::move(branch));
                    body = &s->branches.back().body->body;
                }
            }
            if (isWord("break")) {
                next();
                expect(";");
                body = nullptr;
                continue;
            }
            auto st = statement();
            if (st->kind != StmtKind::Empty)
                body->push_back(std::move(st));
        }
        expect("}");
        return s;
    }

    StmtPtr tryStatement(const Token& at)
    {
        auto inner = stmtNode(StmtKind::Try, at);
        inner->body.push_back(blockStatement());
        bool hasCatch = false;
        if (isWord("catch")) {
            next();
            if (accept("(")) {
                expectName();
                expect(")");
            }
            inner->elseBody.push_back(blockStatement());
            hasCatch = true;
        }
        if (!isWord("finally")) {
            if (!hasCatch)
                fail("'catch' or 'finally' expected");
            return inner;
        }
        next();
        auto outer = stmtNode(StmtKind::Try, at);
        outer->isFinally = true;
        if (hasCatch) {
            outer->body.push_back(std::move(inner));
        } else {
            outer->body = std::move(inner->body);
        }
        outer->elseBody.push_back(blockStatement());
        return outer;
    }

    // ---- expressions ----

    ExprPtr binary(ExprPtr left, BinaryOp op, ExprPtr right, const Token& at) const
    {
        auto e = node(ExprKind::Binary, at);
        e->binaryOp = op;
        e->args.push_back(std::move(left));
        e->args.push_back(std::move(right));
        return e;
    }

    ExprPtr expression()
    {
        auto cond = logicalOr();
        if (!isSymbol("?"))
            return cond;
        const Token& at = current();
        next();
        auto call = node(ExprKind::Call, at);
        call->name = "IIF";
        call->hadParentheses = true;
        call->args.push_back(std::move(cond));
        call->args.push_back(expression());
        expect(":");
        call->args.push_back(expression());
        return call;
    }

    using Level = ExprPtr (CParser::*)();
    struct OpEntry {
        const char* symbol;
        BinaryOp op;
    };

    template <std::size_t N>
    ExprPtr leftAssoc(Level operand, const OpEntry (&ops)[N])
    {
        auto left = (this->*operand)();
        for (int chain = 0;; ++chain) {
            if (chain > kMaxChain)
                fail("Expression is too long");
            const Token& at = current();
            const OpEntry* found = nullptr;
            for (const auto& o : ops)
                if (isSymbol(o.symbol))
                    found = &o;
            if (!found)
                return left;
            next();
            left = binary(std::move(left), found->op, (this->*operand)(), at);
        }
    }

    ExprPtr logicalOr() { static const OpEntry ops[] = {{"||", BinaryOp::Or}}; return leftAssoc(&CParser::logicalAnd, ops); }
    ExprPtr logicalAnd() { static const OpEntry ops[] = {{"&&", BinaryOp::And}}; return leftAssoc(&CParser::bitOr, ops); }
    ExprPtr bitOr() { static const OpEntry ops[] = {{"|", BinaryOp::Or}}; return leftAssoc(&CParser::bitXor, ops); }
    ExprPtr bitXor() { static const OpEntry ops[] = {{"^", BinaryOp::Xor}}; return leftAssoc(&CParser::bitAnd, ops); }
    ExprPtr bitAnd() { static const OpEntry ops[] = {{"&", BinaryOp::And}}; return leftAssoc(&CParser::equality, ops); }
    ExprPtr equality()
    {
        static const OpEntry ops[] = {{"==", BinaryOp::Equal}, {"!=", BinaryOp::NotEqual}};
        return leftAssoc(&CParser::relational, ops);
    }
    ExprPtr relational()
    {
        static const OpEntry ops[] = {{"<", BinaryOp::Less}, {">", BinaryOp::Greater},
                                      {"<=", BinaryOp::LessEqual}, {">=", BinaryOp::GreaterEqual}};
        return leftAssoc(&CParser::shift, ops);
    }
    ExprPtr shift()
    {
        static const OpEntry ops[] = {{"<<", BinaryOp::Shl}, {">>", BinaryOp::Shr}};
        return leftAssoc(&CParser::additive, ops);
    }
    ExprPtr additive()
    {
        static const OpEntry ops[] = {{"+", BinaryOp::Add}, {"-", BinaryOp::Subtract}};
        return leftAssoc(&CParser::multiplicative, ops);
    }
    ExprPtr multiplicative()
    {
        static const OpEntry ops[] = {{"*", BinaryOp::Multiply}, {"/", BinaryOp::Divide}, {"%", BinaryOp::Mod}};
        return leftAssoc(&CParser::unary, ops);
    }

    ExprPtr unary()
    {
        NestingGuard guard(*this);
        const Token& at = current();
        UnaryOp op{};
        if (isSymbol("!") || isSymbol("~"))
            op = UnaryOp::Not;
        else if (isSymbol("-"))
            op = UnaryOp::Negate;
        else if (isSymbol("+"))
            op = UnaryOp::Plus;
        else
            return postfix(primary());
        next();
        auto e = node(ExprKind::Unary, at);
        e->unaryOp = op;
        e->args.push_back(unary());
        return e;
    }

    ExprPtr primary()
    {
        const Token& at = current();
        switch (at.kind) {
        case TokenKind::Integer: {
            auto e = node(ExprKind::Literal, at);
            e->value = at.integer;
            next();
            return e;
        }
        case TokenKind::Float: {
            auto e = node(ExprKind::Literal, at);
            e->value = at.number;
            next();
            return e;
        }
        case TokenKind::String: {
            auto e = node(ExprKind::Literal, at);
            e->value = at.text;
            next();
            return e;
        }
        case TokenKind::DataRef: {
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
            if (isCKeyword(at.text))
                fail("Unexpected '" + at.text + "'");
            auto e = node(ExprKind::Identifier, at);
            e->name = at.text;
            next();
            return e;
        }
        case TokenKind::Symbol:
            if (accept("(")) {
                auto e = expression();
                expect(")");
                return e;
            }
            if (isSymbol("[")) {
                auto e = node(ExprKind::Set, at);
                next();
                if (!isSymbol("]")) {
                    do
                        e->args.push_back(expression());
                    while (accept(","));
                }
                expect("]");
                return e;
            }
            break;
        default:
            break;
        }
        fail(at.kind == TokenKind::End ? "Expression expected" : "Unexpected '" + at.text + "'");
    }

    std::vector<ExprPtr> arguments(std::string_view close)
    {
        std::vector<ExprPtr> args;
        if (!isSymbol(close)) {
            do
                args.push_back(expression());
            while (accept(","));
        }
        expect(close);
        return args;
    }

    ExprPtr postfix(ExprPtr base)
    {
        for (;;) {
            const Token& at = current();
            if (accept(".")) {
                if (current().kind == TokenKind::QuotedName && base->kind == ExprKind::Identifier) {
                    auto e = node(ExprKind::DataField, at);
                    e->dataset = base->name;
                    e->field = current().text;
                    next();
                    base = std::move(e);
                    continue;
                }
                if (current().kind != TokenKind::Identifier)
                    fail("Identifier expected");
                auto e = node(ExprKind::Member, at);
                e->name = current().text;
                e->object = std::move(base);
                next();
                base = std::move(e);
            } else if (accept("[")) {
                auto e = node(ExprKind::Index, at);
                e->object = std::move(base);
                e->args = arguments("]");
                base = std::move(e);
            } else if (accept("(")) {
                auto e = node(ExprKind::Call, at);
                e->hadParentheses = true;
                if (base->kind == ExprKind::Identifier) {
                    e->name = base->name;
                } else if (base->kind == ExprKind::Member) {
                    e->name = base->name;
                    e->object = std::move(base->object);
                } else {
                    fail("Cannot call this expression");
                }
                e->args = arguments(")");
                if (!e->object && isAggregateCall(*e)) {
                    e->kind = ExprKind::Aggregate;
                    e->name = toUpperAscii(e->name);
                }
                base = std::move(e);
            } else {
                return finishName(std::move(base));
            }
        }
    }
};

}  // namespace

Program parseCFamilyProgram(std::string_view text)
{
    return CParser(text).program();
}

}  // namespace pt::engine::script
