#include "engine/script/parser.h"

#include "base/strings.h"
#include "engine/script/lexer.h"
#include "engine/script/script_error.h"
#include "engine/script/syntax_helpers.h"

#include <array>

namespace pt::engine::script {

namespace {

constexpr std::array kKeywords = {
    "and", "array", "as", "begin", "case", "const", "div", "do", "downto", "else", "end",
    "except", "finally", "for", "function", "if", "in", "is", "mod", "not", "of", "or",
    "procedure", "program", "record", "repeat", "shl", "shr", "then", "to", "try", "type",
    "until", "uses", "var", "while", "with", "xor", "label", "forward", "on",
};

bool isKeyword(std::string_view word)
{
    for (const char* k : kKeywords)
        if (equalsIgnoreCase(word, k))
            return true;
    return false;
}

class Parser {
public:
    explicit Parser(std::string_view source) : tokens_(tokenize(source)) {}

    ExprPtr expressionOnly()
    {
        auto e = expression();
        if (!atEnd())
            fail("Unexpected '" + current().text + "'");
        return e;
    }

    Program program()
    {
        Program prog;
        if (acceptKeyword("program")) {
            expectIdentifier();
            expectSymbol(";");
        }
        if (acceptKeyword("uses")) {
            do
                expectIdentifier();
            while (acceptSymbol(","));
            expectSymbol(";");
        }
        for (;;) {
            if (atEnd())
                return prog;
            if (acceptKeyword("var")) {
                varSection(prog.globals);
            } else if (acceptKeyword("const")) {
                constSection(prog.constants);
            } else if (acceptKeyword("type")) {
                typeSection();
            } else if (isKeyword("procedure") || isKeyword("function")) {
                if (auto r = routine())
                    prog.routines.push_back(std::move(r));
            } else if (isKeyword("begin")) {
                prog.main = block();
                acceptSymbol(".");
                acceptSymbol(";");
                // Whatever follows "end." is not part of the program.
                return prog;
            } else if (acceptSymbol(";")) {
            } else {
                fail("Unexpected '" + current().text + "'");
            }
        }
    }

private:
    // Nesting beyond this is no honest template; it would only exhaust the stack.
    static constexpr int kMaxNesting = 256;
    // Operators in one chain (a + b + ...); each adds a level to the tree.
    static constexpr int kMaxChain = 4096;

    std::vector<Token> tokens_;
    std::size_t pos_ = 0;
    int nesting_ = 0;

    class NestingGuard {
    public:
        explicit NestingGuard(Parser& p) : p_(p)
        {
            if (++p_.nesting_ > kMaxNesting)
                p_.fail("Text nests too deeply");
        }
        ~NestingGuard() { --p_.nesting_; }
        NestingGuard(const NestingGuard&) = delete;
        NestingGuard& operator=(const NestingGuard&) = delete;

    private:
        Parser& p_;
    };

    const Token& current() const { return tokens_[pos_]; }
    const Token& peekToken(std::size_t ahead = 1) const
    {
        return tokens_[std::min(pos_ + ahead, tokens_.size() - 1)];
    }
    bool atEnd() const { return current().kind == TokenKind::End; }
    void next()
    {
        if (!atEnd())
            ++pos_;
    }

    [[noreturn]] void fail(const std::string& message) const
    {
        const Token& t = current();
        throw SyntaxError(t.kind == TokenKind::End ? message + " (unexpected end of text)" : message,
                          t.line, t.column);
    }

    bool isSymbol(std::string_view s) const
    {
        return current().kind == TokenKind::Symbol && current().text == s;
    }
    bool isKeyword(std::string_view k) const
    {
        return current().kind == TokenKind::Identifier && equalsIgnoreCase(current().text, k);
    }
    bool acceptSymbol(std::string_view s)
    {
        if (!isSymbol(s))
            return false;
        next();
        return true;
    }
    bool acceptKeyword(std::string_view k)
    {
        if (!isKeyword(k))
            return false;
        next();
        return true;
    }
    void expectSymbol(std::string_view s)
    {
        if (!acceptSymbol(s))
            fail("'" + std::string(s) + "' expected");
    }
    void expectKeyword(std::string_view k)
    {
        if (!acceptKeyword(k))
            fail("'" + std::string(k) + "' expected");
    }
    std::string expectIdentifier()
    {
        if (current().kind != TokenKind::Identifier || ::pt::engine::script::isKeyword(current().text))
            fail("Identifier expected");
        std::string name = current().text;
        next();
        return name;
    }

    ExprPtr node(ExprKind kind, const Token& at) const
    {
        auto e = std::make_unique<Expr>();
        e->kind = kind;
        e->line = at.line;
        e->column = at.column;
        return e;
    }

    // ---- expressions ----

    static bool relational(const Token& t, BinaryOp& op)
    {
        if (t.kind != TokenKind::Symbol)
            return false;
        static const std::pair<const char*, BinaryOp> table[] = {
            {"=", BinaryOp::Equal}, {"<>", BinaryOp::NotEqual}, {"<", BinaryOp::Less},
            {">", BinaryOp::Greater}, {"<=", BinaryOp::LessEqual}, {">=", BinaryOp::GreaterEqual},
        };
        for (const auto& [s, o] : table)
            if (t.text == s) {
                op = o;
                return true;
            }
        return false;
    }

    ExprPtr expression()
    {
        auto left = simpleExpression();
        for (int chain = 0;; ++chain) {
            if (chain > kMaxChain)
                fail("Expression is too long");
            const Token& at = current();
            BinaryOp op{};
            if (relational(at, op)) {
                next();
                auto e = node(ExprKind::Binary, at);
                e->binaryOp = op;
                e->args.push_back(std::move(left));
                e->args.push_back(simpleExpression());
                left = std::move(e);
            } else if (isKeyword("in")) {
                next();
                auto e = node(ExprKind::Binary, at);
                e->isIn = true;
                e->args.push_back(std::move(left));
                e->args.push_back(simpleExpression());
                left = std::move(e);
            } else {
                return left;
            }
        }
    }

    ExprPtr simpleExpression()
    {
        auto left = term();
        for (int chain = 0;; ++chain) {
            if (chain > kMaxChain)
                fail("Expression is too long");
            const Token& at = current();
            BinaryOp op{};
            if (isSymbol("+"))
                op = BinaryOp::Add;
            else if (isSymbol("-"))
                op = BinaryOp::Subtract;
            else if (isKeyword("or"))
                op = BinaryOp::Or;
            else if (isKeyword("xor"))
                op = BinaryOp::Xor;
            else
                return left;
            next();
            auto e = node(ExprKind::Binary, at);
            e->binaryOp = op;
            e->args.push_back(std::move(left));
            e->args.push_back(term());
            left = std::move(e);
        }
    }

    ExprPtr term()
    {
        auto left = factor();
        for (int chain = 0;; ++chain) {
            if (chain > kMaxChain)
                fail("Expression is too long");
            const Token& at = current();
            BinaryOp op{};
            if (isSymbol("*"))
                op = BinaryOp::Multiply;
            else if (isSymbol("/"))
                op = BinaryOp::Divide;
            else if (isKeyword("div"))
                op = BinaryOp::IntDiv;
            else if (isKeyword("mod"))
                op = BinaryOp::Mod;
            else if (isKeyword("and"))
                op = BinaryOp::And;
            else if (isKeyword("shl"))
                op = BinaryOp::Shl;
            else if (isKeyword("shr"))
                op = BinaryOp::Shr;
            else
                return left;
            next();
            auto e = node(ExprKind::Binary, at);
            e->binaryOp = op;
            e->args.push_back(std::move(left));
            e->args.push_back(factor());
            left = std::move(e);
        }
    }

    ExprPtr factor()
    {
        NestingGuard guard(*this);
        const Token& at = current();
        if (isKeyword("not") || isSymbol("-") || isSymbol("+")) {
            const UnaryOp op = isSymbol("-") ? UnaryOp::Negate : isSymbol("+") ? UnaryOp::Plus : UnaryOp::Not;
            next();
            auto e = node(ExprKind::Unary, at);
            e->unaryOp = op;
            e->args.push_back(factor());
            return e;
        }
        if (acceptSymbol("@"))  // address-of: a routine passed by name
            return factor();
        return postfix(primary());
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
            if (::pt::engine::script::isKeyword(at.text))
                fail("Unexpected '" + at.text + "'");
            auto e = node(ExprKind::Identifier, at);
            e->name = at.text;
            next();
            return e;
        }
        case TokenKind::Symbol:
            if (isSymbol("(")) {
                next();
                auto e = expression();
                expectSymbol(")");
                return e;
            }
            if (isSymbol("["))
                return setLiteral();
            break;
        default:
            break;
        }
        fail(at.kind == TokenKind::End ? "Expression expected" : "Unexpected '" + at.text + "'");
    }

    ExprPtr setLiteral()
    {
        auto e = node(ExprKind::Set, current());
        expectSymbol("[");
        if (!isSymbol("]")) {
            do
                e->args.push_back(rangeOrValue());
            while (acceptSymbol(","));
        }
        expectSymbol("]");
        return e;
    }

    ExprPtr rangeOrValue()
    {
        auto low = expression();
        if (!isSymbol(".."))
            return low;
        auto e = node(ExprKind::Binary, current());
        next();
        e->isRange = true;
        e->args.push_back(std::move(low));
        e->args.push_back(expression());
        return e;
    }

    std::vector<ExprPtr> argumentList(std::string_view close)
    {
        std::vector<ExprPtr> args;
        if (!isSymbol(close)) {
            do
                args.push_back(expression());
            while (acceptSymbol(","));
        }
        expectSymbol(close);
        return args;
    }

    ExprPtr postfix(ExprPtr base)
    {
        for (;;) {
            const Token& at = current();
            if (isSymbol(".")) {
                next();
                if (current().kind == TokenKind::QuotedName && base->kind == ExprKind::Identifier) {
                    // ds."field" written bare, as memo brackets allow.
                    auto e = node(ExprKind::DataField, current());
                    e->dataset = base->name;
                    e->field = current().text;
                    e->line = base->line;
                    e->column = base->column;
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
            } else if (isSymbol("[")) {
                next();
                auto e = node(ExprKind::Index, at);
                e->object = std::move(base);
                e->args = argumentList("]");
                base = std::move(e);
            } else if (isSymbol("(")) {
                next();
                base = makeCall(std::move(base), argumentList(")"), at);
            } else if (isSymbol("^")) {
                next();  // dereference: values are not pointers here
            } else {
                return finishName(std::move(base));
            }
        }
    }

    ExprPtr makeCall(ExprPtr callee, std::vector<ExprPtr> args, const Token& at)
    {
        auto e = node(ExprKind::Call, at);
        e->hadParentheses = true;
        e->line = callee->line;
        e->column = callee->column;
        if (callee->kind == ExprKind::Identifier || callee->kind == ExprKind::SystemVariable) {
            e->name = callee->name;
        } else if (callee->kind == ExprKind::Member) {
            e->name = callee->name;
            e->object = std::move(callee->object);
        } else {
            fail("Cannot call this expression");
        }
        e->args = std::move(args);
        if (!e->object && isAggregateCall(*e)) {
            e->kind = ExprKind::Aggregate;
            e->name = toUpperAscii(e->name);
        }
        return e;
    }

    // ---- declarations ----

    // Skips a type: a name, "array [..] of T", "record ... end", "string[20]".
    void skipType()
    {
        if (acceptKeyword("array")) {
            if (acceptSymbol("[")) {
                int depth = 1;
                while (!atEnd() && depth > 0) {
                    if (isSymbol("["))
                        ++depth;
                    else if (isSymbol("]"))
                        --depth;
                    next();
                }
            }
            expectKeyword("of");
            skipType();
            return;
        }
        if (acceptKeyword("record")) {
            while (!atEnd() && !isKeyword("end"))
                next();
            expectKeyword("end");
            return;
        }
        expectIdentifier();
        while (acceptSymbol("."))
            expectIdentifier();
        if (acceptSymbol("[")) {
            expression();
            expectSymbol("]");
        }
    }

    std::string typeName()
    {
        const std::size_t start = pos_;
        skipType();
        std::string name;
        for (std::size_t i = start; i < pos_; ++i)
            name += (name.empty() ? "" : " ") + tokens_[i].text;
        return name;
    }

    void varSection(std::vector<VarDecl>& out)
    {
        while (current().kind == TokenKind::Identifier && !::pt::engine::script::isKeyword(current().text)) {
            std::vector<std::string> names{expectIdentifier()};
            while (acceptSymbol(","))
                names.push_back(expectIdentifier());
            std::string type;
            if (acceptSymbol(":"))
                type = typeName();
            ExprPtr init;
            if (acceptSymbol("="))
                init = expression();
            expectSymbol(";");
            for (auto& n : names) {
                VarDecl d;
                d.name = n;
                d.typeName = type;
                if (init && &n == &names.back())
                    d.initialValue = std::move(init);
                else if (init)
                    d.initialValue = cloneLiteral(*init);
                out.push_back(std::move(d));
            }
        }
    }

    static ExprPtr cloneLiteral(const Expr& e)
    {
        auto c = std::make_unique<Expr>();
        c->kind = ExprKind::Literal;
        c->value = e.kind == ExprKind::Literal ? e.value : Variant{};
        return c;
    }

    void constSection(std::vector<VarDecl>& out)
    {
        while (current().kind == TokenKind::Identifier && !::pt::engine::script::isKeyword(current().text)) {
            VarDecl d;
            d.name = expectIdentifier();
            if (acceptSymbol(":"))
                d.typeName = typeName();
            expectSymbol("=");
            d.initialValue = expression();
            expectSymbol(";");
            out.push_back(std::move(d));
        }
    }

    void typeSection()
    {
        while (current().kind == TokenKind::Identifier && !::pt::engine::script::isKeyword(current().text)) {
            expectIdentifier();
            expectSymbol("=");
            skipType();
            expectSymbol(";");
        }
    }

    std::unique_ptr<Routine> routine()
    {
        auto r = std::make_unique<Routine>();
        r->line = current().line;
        r->isFunction = isKeyword("function");
        next();
        r->name = expectIdentifier();
        while (acceptSymbol("."))  // TForm1.Method: the last part names it
            r->name = expectIdentifier();
        if (acceptSymbol("(")) {
            while (!isSymbol(")")) {
                bool byRef = false;
                if (acceptKeyword("var") || acceptKeyword("out"))
                    byRef = true;
                else
                    acceptKeyword("const");
                std::vector<std::string> names{expectIdentifier()};
                while (acceptSymbol(","))
                    names.push_back(expectIdentifier());
                std::string type;
                if (acceptSymbol(":"))
                    type = typeName();
                ExprPtr init;
                if (acceptSymbol("="))
                    init = expression();
                for (auto& n : names) {
                    VarDecl d;
                    d.name = n;
                    d.typeName = type;
                    d.byReference = byRef;
                    if (init)
                        d.initialValue = cloneLiteral(*init);
                    r->parameters.push_back(std::move(d));
                }
                if (!acceptSymbol(";"))
                    break;
            }
            expectSymbol(")");
        }
        if (r->isFunction && acceptSymbol(":"))
            r->resultType = typeName();
        expectSymbol(";");
        if (acceptKeyword("forward")) {
            expectSymbol(";");
            return nullptr;
        }
        for (;;) {
            if (acceptKeyword("var"))
                varSection(r->locals);
            else if (acceptKeyword("const"))
                constSection(r->constants);
            else if (isKeyword("procedure") || isKeyword("function")) {
                if (auto inner = routine())
                    r->nested.push_back(std::move(inner));
            } else
                break;
        }
        r->body = block();
        acceptSymbol(";");
        return r;
    }

    // ---- statements ----

    StmtPtr stmtNode(StmtKind kind, const Token& at) const
    {
        auto s = std::make_unique<Stmt>();
        s->kind = kind;
        s->line = at.line;
        s->column = at.column;
        return s;
    }

    StmtPtr block()
    {
        auto s = stmtNode(StmtKind::Block, current());
        expectKeyword("begin");
        s->body = statementList({"end"});
        expectKeyword("end");
        return s;
    }

    // Statements separated by ';' up to one of the closing keywords.
    std::vector<StmtPtr> statementList(std::initializer_list<std::string_view> closers)
    {
        std::vector<StmtPtr> list;
        auto closing = [&] {
            for (auto c : closers)
                if (isKeyword(c))
                    return true;
            return false;
        };
        for (;;) {
            if (closing())
                return list;
            if (atEnd())
                fail("'" + std::string(*closers.begin()) + "' expected");
            auto s = statement();
            if (s->kind != StmtKind::Empty)
                list.push_back(std::move(s));
            if (!acceptSymbol(";")) {
                if (closing())
                    return list;
                fail("';' expected");
            }
        }
    }

    StmtPtr statement()
    {
        NestingGuard guard(*this);
        const Token& at = current();
        if (isSymbol(";") || isKeyword("end") || isKeyword("until") || isKeyword("except") ||
            isKeyword("finally") || isKeyword("else"))
            return stmtNode(StmtKind::Empty, at);
        if (isKeyword("begin"))
            return block();
        if (acceptKeyword("if")) {
            auto s = stmtNode(StmtKind::If, at);
            s->condition = expression();
            expectKeyword("then");
            s->body.push_back(statement());
            if (acceptKeyword("else"))
                s->elseBody.push_back(statement());
            return s;
        }
        if (acceptKeyword("while")) {
            auto s = stmtNode(StmtKind::While, at);
            s->condition = expression();
            expectKeyword("do");
            s->body.push_back(statement());
            return s;
        }
        if (acceptKeyword("repeat")) {
            auto s = stmtNode(StmtKind::Repeat, at);
            s->body = statementList({"until"});
            expectKeyword("until");
            s->condition = expression();
            return s;
        }
        if (acceptKeyword("for")) {
            auto s = stmtNode(StmtKind::For, at);
            s->name = expectIdentifier();
            expectSymbol(":=");
            s->expr = expression();
            if (acceptKeyword("downto"))
                s->downTo = true;
            else
                expectKeyword("to");
            s->limit = expression();
            expectKeyword("do");
            s->body.push_back(statement());
            return s;
        }
        if (acceptKeyword("case"))
            return caseStatement(at);
        if (acceptKeyword("with")) {
            auto s = stmtNode(StmtKind::With, at);
            do
                s->targets.push_back(expression());
            while (acceptSymbol(","));
            expectKeyword("do");
            s->body.push_back(statement());
            return s;
        }
        if (acceptKeyword("try")) {
            auto s = stmtNode(StmtKind::Try, at);
            s->body = statementList({"except", "finally"});
            if (acceptKeyword("finally")) {
                s->isFinally = true;
                s->elseBody = statementList({"end"});
            } else {
                expectKeyword("except");
                s->elseBody = exceptHandlers();
            }
            expectKeyword("end");
            return s;
        }
        if (current().kind == TokenKind::Identifier) {
            if (isKeyword("exit") && !isAssignmentAhead()) {
                next();
                auto s = stmtNode(StmtKind::Exit, at);
                if (acceptSymbol("(")) {
                    if (!isSymbol(")"))
                        s->expr = expression();
                    expectSymbol(")");
                }
                return s;
            }
            if (isKeyword("break") && !isAssignmentAhead()) {
                next();
                return stmtNode(StmtKind::Break, at);
            }
            if (isKeyword("continue") && !isAssignmentAhead()) {
                next();
                return stmtNode(StmtKind::Continue, at);
            }
            if (acceptKeyword("raise")) {
                auto s = stmtNode(StmtKind::Expression, at);
                auto call = node(ExprKind::Call, at);
                call->name = "RaiseException";
                if (!isSymbol(";") && !isKeyword("end") && !isKeyword("else"))
                    call->args.push_back(expression());
                s->expr = std::move(call);
                return s;
            }
        }
        auto target = expression();
        if (acceptSymbol(":=")) {
            auto s = stmtNode(StmtKind::Assign, at);
            s->target = std::move(target);
            s->expr = expression();
            return s;
        }
        auto s = stmtNode(StmtKind::Expression, at);
        s->expr = std::move(target);
        return s;
    }

    bool isAssignmentAhead() const
    {
        return peekToken().kind == TokenKind::Symbol && peekToken().text == ":=";
    }

    // except [on E: Exception do stmt; ...] [else stmts] | stmts
    std::vector<StmtPtr> exceptHandlers()
    {
        if (!isKeyword("on"))
            return statementList({"end"});
        std::vector<StmtPtr> handlers;
        while (acceptKeyword("on")) {
            expectIdentifier();
            if (acceptSymbol(":"))
                expectIdentifier();
            expectKeyword("do");
            handlers.push_back(statement());
            acceptSymbol(";");
        }
        if (acceptKeyword("else")) {
            for (auto& s : statementList({"end"}))
                handlers.push_back(std::move(s));
        }
        return handlers;
    }

    StmtPtr caseStatement(const Token& at)
    {
        auto s = stmtNode(StmtKind::Case, at);
        s->condition = expression();
        expectKeyword("of");
        while (!isKeyword("end") && !isKeyword("else")) {
            if (atEnd())
                fail("'end' expected");
            CaseBranch branch;
            do
                branch.labels.push_back(rangeOrValue());
            while (acceptSymbol(","));
            expectSymbol(":");
            branch.body = statement();
            s->branches.push_back(std::move(branch));
            if (!acceptSymbol(";"))
                break;
        }
        if (acceptKeyword("else"))
            s->elseBody = statementList({"end"});
        expectKeyword("end");
        return s;
    }
};

}  // namespace

ExprPtr parseExpression(std::string_view text)
{
    return Parser(text).expressionOnly();
}

Program parseProgram(std::string_view text)
{
    return Parser(text).program();
}

ScriptLanguage scriptLanguageFromName(std::string_view name)
{
    const auto n = trimView(name);
    if (n.empty() || equalsIgnoreCase(n, "PascalScript"))
        return ScriptLanguage::Pascal;
    if (equalsIgnoreCase(n, "C++Script"))
        return ScriptLanguage::Cpp;
    if (equalsIgnoreCase(n, "BasicScript"))
        return ScriptLanguage::Basic;
    if (equalsIgnoreCase(n, "JScript"))
        return ScriptLanguage::JScript;
    return ScriptLanguage::Unknown;
}

}  // namespace pt::engine::script
