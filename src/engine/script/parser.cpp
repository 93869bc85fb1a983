/*
 * Parses a Pascal-like script language by recursive descent, over tokens from tokenize, with
 * ParserBase supplying token navigation, node construction and shared helpers. Expressions follow
 * three precedence levels: comparisons and 'in' in expression, adding operators in
 * simpleExpression, multiplying operators in term, with factor handling unary operators and
 * postfix member, index and call chains. program reads an optional header and uses clause, then
 * declarations and routines in any order up to the main begin…end block. Type declarations are
 * skipped, so only names, type texts and initial values reach the Program.
 */
#include "engine/script/parser.h"
#include "engine/script/parser_base.h"

#include "base/strings.h"
#include "engine/script/lexer.h"
#include "engine/script/script_error.h"
#include "engine/script/syntax_helpers.h"

#include <array>

namespace pt::engine::script {

namespace {

// Reserved words handed to ParserBase.
constexpr std::array kKeywords = {
    "and",  "array", "as",     "begin",   "case",      "const",    "div",    "do",     "downto",
    "else", "end",   "except", "finally", "for",       "function", "if",     "in",     "is",
    "mod",  "not",   "of",     "or",      "procedure", "program",  "record", "repeat", "shl",
    "shr",  "then",  "to",     "try",     "type",      "until",    "uses",   "var",    "while",
    "with", "xor",   "label",  "forward", "on",
};

class Parser : public ParserBase {
public:
    explicit Parser(std::string_view source) : ParserBase(tokenize(source), {kKeywords, false}) {}

    // The whole input must be one expression: in "a b", the stray 'b' is an error.
    ExprPtr expressionOnly()
    {
        auto e = expression();
        if (!atEnd())
            fail("Unexpected '" + current().text + "'");
        return e;
    }

    // Sections may repeat in any order before the main block, and stray semicolons are skipped.
    // The program name and the uses list are read and discarded. Reaching the end of the tokens
    // returns the program even without a main block, in which case prog.main stays unset.
    Program program()
    {
        Program prog;
        if (acceptWord("program")) {
            expectName();
            expectSymbol(";");
        }
        if (acceptWord("uses")) {
            do
                expectName();
            while (acceptSymbol(","));
            expectSymbol(";");
        }
        for (;;) {
            if (atEnd())
                return prog;
            if (acceptWord("var")) {
                varSection(prog.globals);
            } else if (acceptWord("const")) {
                constSection(prog.constants);
            } else if (acceptWord("type")) {
                typeSection();
            } else if (isWord("procedure") || isWord("function")) {
                if (auto r = routine())
                    prog.routines.push_back(std::move(r));
            } else if (isWord("begin")) {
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
    // Set elements may be ranges, so [1..3, 5] holds one range and one value.
    ExprPtr setElement() override { return rangeOrValue(); }

    // ---- expressions ----

    ExprPtr expression() override
    {
        // Comparisons associate to the left. Past kMaxChain operators the parser stops with an
        // error rather than build a deeper tree. 'in' builds a Binary node with a default BinaryOp
        // and isIn set, and evalBinary checks isIn before the operator. Example: "a = b in c"
        // parses as (a = b) in c.
        auto left = simpleExpression();
        for (int chain = 0;; ++chain) {
            if (chain > kMaxChain)
                fail("Expression is too long");
            const Token& at = current();
            if (auto op = comparisonAhead()) {
                next();
                left = binary(std::move(left), *op, simpleExpression(), at);
            } else if (isWord("in")) {
                next();
                auto e = binary(std::move(left), BinaryOp{}, simpleExpression(), at);
                e->isIn = true;
                left = std::move(e);
            } else {
                return left;
            }
        }
    }

    // As in Pascal, or and xor sit at the adding level, below comparisons, so "x = 1 or y = 2"
    // parses as (x = (1 or y)) = 2. Comparisons joined by 'or' need parentheses: (x = 1) or (y =
    // 2).
    ExprPtr simpleExpression()
    {
        static constexpr OperatorSpelling adding[] = {
            {"+", BinaryOp::Add}, {"-", BinaryOp::Subtract}, {"or", BinaryOp::Or}, {"xor", BinaryOp::Xor}};
        return operatorChain([&] { return term(); }, adding);
    }

    ExprPtr term()
    {
        static constexpr OperatorSpelling multiplying[] = {{"*", BinaryOp::Multiply}, {"/", BinaryOp::Divide},
                                                           {"div", BinaryOp::IntDiv}, {"mod", BinaryOp::Mod},
                                                           {"and", BinaryOp::And},    {"shl", BinaryOp::Shl},
                                                           {"shr", BinaryOp::Shr}};
        return operatorChain([&] { return factor(); }, multiplying);
    }

    // A unary operator applies to a single factor, so "not a = b" means (not a) = b, while "-a.b"
    // negates a.b.
    ExprPtr factor()
    {
        NestingGuard guard(*this);
        const Token& at = current();
        if (isWord("not") || isSymbol("-") || isSymbol("+")) {
            const UnaryOp op = isSymbol("-") ? UnaryOp::Negate : isSymbol("+") ? UnaryOp::Plus : UnaryOp::Not;
            next();
            auto e = node(ExprKind::Unary, at);
            e->unaryOp = op;
            e->args.push_back(factor());
            return e;
        }
        // The '@' is dropped and its operand parsed as an ordinary factor.
        if (acceptSymbol("@"))  // address-of: a routine passed by name
            return factor();
        return postfix(primary());
    }

    // "low..high" becomes a Binary node with isRange set and its arguments in that order, e.g.
    // 'A'..'Z'. Without '..', the lone value is returned.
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

    // Loops so that chains such as ds.FieldByName('f').Value are built outward from left to right.
    // A call is accepted only on a callable base or a system variable. A '^' is accepted and
    // ignored.
    ExprPtr postfix(ExprPtr base) override
    {
        for (;;) {
            const Token& at = current();
            // Only a bare identifier followed by a quoted name becomes a field node, so a."b"
            // turns into a data field while a.b."c" goes through member.
            if (acceptSymbol(".")) {
                // ds."field" written bare, as memo brackets allow; it stands where ds does.
                if (current().kind == TokenKind::QuotedName && base->kind == ExprKind::Identifier)
                    base = quotedField(base->name, base->line, base->column);
                else
                    base = member(std::move(base), at);
            } else if (acceptSymbol("[")) {
                base = index(std::move(base), at);
            } else if (acceptSymbol("(")) {
                auto args = arguments(")");
                if (!callable(*base) && base->kind != ExprKind::SystemVariable)
                    fail("Cannot call this expression");
                const int line = base->line;
                const int column = base->column;
                base = call(std::move(base), std::move(args), line, column);
            } else if (acceptSymbol("^")) {
                // dereference: values are not pointers here
            } else {
                return finishName(std::move(base));
            }
        }
    }

    // ---- declarations ----

    // Skips a type: a name, "array [..] of T", "record ... end", "string[20]".
    void skipType()
    {
        // Array bounds are skipped by counting brackets, and the element type is skipped
        // recursively. A record skips tokens up to the first 'end'. Anything else is a dotted name
        // with an optional [size] expression whose value is discarded, as in string[20].
        if (acceptWord("array")) {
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
            expectWord("of");
            skipType();
            return;
        }
        if (acceptWord("record")) {
            while (!atEnd() && !isWord("end"))
                next();
            expectWord("end");
            return;
        }
        expectName();
        while (acceptSymbol("."))
            expectName();
        if (acceptSymbol("[")) {
            expression();
            expectSymbol("]");
        }
    }

    // Rebuilds the type's text from the tokens skipType consumed, joined by single spaces: the
    // tokens string, [, 20, ] give "string [ 20 ]".
    std::string typeName()
    {
        const std::size_t start = position();
        skipType();
        std::string name;
        for (std::size_t i = start; i < position(); ++i)
            name += (name.empty() ? "" : " ") + tokenAt(i).text;
        return name;
    }

    // "a, b: T = value", each name declared with the type. The value stays as written
    // on the last name when keepValue; the others, and parameters, take its literal.
    void nameGroup(std::vector<VarDecl>& out, bool byReference, bool keepValue)
    {
        // With keepValue, the written expression goes to the last name and the others get
        // cloneLiteral copies. Those copies keep only a literal and hold an empty value otherwise.
        // Example: "a, b: Integer = x + 1" leaves a empty and gives b the expression. Parameters
        // always get the copies.
        std::vector<std::string> names{expectName()};
        while (acceptSymbol(","))
            names.push_back(expectName());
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
            d.byReference = byReference;
            if (init && keepValue && &n == &names.back())
                d.initialValue = std::move(init);
            else if (init)
                d.initialValue = cloneLiteral(*init);
            out.push_back(std::move(d));
        }
    }

    void varSection(std::vector<VarDecl>& out)
    {
        while (isName(current())) {
            nameGroup(out, false, true);
            expectSymbol(";");
        }
    }

    // Always builds a Literal node, holding an empty Variant when the source was no literal.
    static ExprPtr cloneLiteral(const Expr& e)
    {
        auto c = std::make_unique<Expr>();
        c->kind = ExprKind::Literal;
        c->value = e.kind == ExprKind::Literal ? e.value : Variant{};
        return c;
    }

    // Takes one name per declaration. The value is required and is kept as the expression written.
    void constSection(std::vector<VarDecl>& out)
    {
        while (isName(current())) {
            VarDecl d;
            d.name = expectName();
            if (acceptSymbol(":"))
                d.typeName = typeName();
            expectSymbol("=");
            d.initialValue = expression();
            expectSymbol(";");
            out.push_back(std::move(d));
        }
    }

    // Type declarations are read and discarded.
    void typeSection()
    {
        while (isName(current())) {
            expectName();
            expectSymbol("=");
            skipType();
            expectSymbol(";");
        }
    }

    // A forward declaration gives nullptr, so only the later definition is kept. Parameter groups
    // are separated by ';'. var and out mark a group as by-reference, while const is accepted and
    // ignored. A qualified name keeps only its last part. Nested routines are collected in
    // r->nested, and the body must be begin…end.
    std::unique_ptr<Routine> routine()
    {
        auto r = std::make_unique<Routine>();
        r->line = current().line;
        r->isFunction = isWord("function");
        next();
        r->name = expectName();
        while (acceptSymbol("."))  // TForm1.Method: the last part names it
            r->name = expectName();
        if (acceptSymbol("(")) {
            while (!isSymbol(")")) {
                bool byRef = false;
                if (acceptWord("var") || acceptWord("out"))
                    byRef = true;
                else
                    acceptWord("const");
                nameGroup(r->parameters, byRef, false);
                if (!acceptSymbol(";"))
                    break;
            }
            expectSymbol(")");
        }
        if (r->isFunction && acceptSymbol(":"))
            r->resultType = typeName();
        expectSymbol(";");
        if (acceptWord("forward")) {
            expectSymbol(";");
            return nullptr;
        }
        for (;;) {
            if (acceptWord("var"))
                varSection(r->locals);
            else if (acceptWord("const"))
                constSection(r->constants);
            else if (isWord("procedure") || isWord("function")) {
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

    StmtPtr block()
    {
        auto s = stmtNode(StmtKind::Block, current());
        expectWord("begin");
        s->body = statementList({"end"});
        expectWord("end");
        return s;
    }

    // Statements separated by ';' up to one of the closing keywords.
    std::vector<StmtPtr> statementList(std::initializer_list<std::string_view> closers)
    {
        // Empty statements are dropped, so "begin ; ; end" gives an empty list. A missing ';' is
        // allowed only right before a closer. The error for running out of tokens names the first
        // closer.
        std::vector<StmtPtr> list;
        auto closing = [&] {
            for (auto c : closers)
                if (isWord(c))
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
        // A closing keyword yields an Empty statement without consuming the keyword, so "if c then
        // else x" gets an empty then-branch. An 'else' binds to the innermost 'if', because the
        // nested statement call takes it first.
        NestingGuard guard(*this);
        const Token& at = current();
        if (isSymbol(";") || isWord("end") || isWord("until") || isWord("except") || isWord("finally") ||
            isWord("else"))
            return stmtNode(StmtKind::Empty, at);
        if (isWord("begin"))
            return block();
        if (acceptWord("if")) {
            auto s = stmtNode(StmtKind::If, at);
            s->condition = expression();
            expectWord("then");
            s->body.push_back(statement());
            if (acceptWord("else"))
                s->elseBody.push_back(statement());
            return s;
        }
        if (acceptWord("while")) {
            auto s = stmtNode(StmtKind::While, at);
            s->condition = expression();
            expectWord("do");
            s->body.push_back(statement());
            return s;
        }
        if (acceptWord("repeat")) {
            auto s = stmtNode(StmtKind::Repeat, at);
            s->body = statementList({"until"});
            expectWord("until");
            s->condition = expression();
            return s;
        }
        if (acceptWord("for")) {
            auto s = stmtNode(StmtKind::For, at);
            s->name = expectName();
            expectSymbol(":=");
            s->expr = expression();
            if (acceptWord("downto"))
                s->downTo = true;
            else
                expectWord("to");
            s->limit = expression();
            expectWord("do");
            s->body.push_back(statement());
            return s;
        }
        if (acceptWord("case"))
            return caseStatement(at);
        if (acceptWord("with")) {
            auto s = stmtNode(StmtKind::With, at);
            do
                s->targets.push_back(expression());
            while (acceptSymbol(","));
            expectWord("do");
            s->body.push_back(statement());
            return s;
        }
        if (acceptWord("try")) {
            auto s = stmtNode(StmtKind::Try, at);
            s->body = statementList({"except", "finally"});
            if (acceptWord("finally")) {
                s->isFinally = true;
                s->elseBody = statementList({"end"});
            } else {
                expectWord("except");
                s->elseBody = exceptHandlers();
            }
            expectWord("end");
            return s;
        }
        if (current().kind == TokenKind::Identifier) {
            // exit, break and continue are plain identifiers, treated as statements only when ':='
            // does not follow, so they can still be assigned as variables.
            if (isWord("exit") && !isAssignmentAhead()) {
                next();
                auto s = stmtNode(StmtKind::Exit, at);
                if (acceptSymbol("(")) {
                    if (!isSymbol(")"))
                        s->expr = expression();
                    expectSymbol(")");
                }
                return s;
            }
            if (isWord("break") && !isAssignmentAhead()) {
                next();
                return stmtNode(StmtKind::Break, at);
            }
            if (isWord("continue") && !isAssignmentAhead()) {
                next();
                return stmtNode(StmtKind::Continue, at);
            }
            // raise becomes a call to RaiseException, with its expression as the argument when one
            // is written.
            if (acceptWord("raise")) {
                auto s = stmtNode(StmtKind::Expression, at);
                auto call = node(ExprKind::Call, at);
                call->name = "RaiseException";
                if (!isSymbol(";") && !isWord("end") && !isWord("else"))
                    call->args.push_back(expression());
                s->expr = std::move(call);
                return s;
            }
        }
        // Anything else is an expression, and assignmentOrCall decides whether a ':=' turns it
        // into an assignment.
        return assignmentOrCall(expression(), ":=", at);
    }

    bool isAssignmentAhead() const { return ahead(1).kind == TokenKind::Symbol && ahead(1).text == ":="; }

    // except [on E: Exception do stmt; ...] [else stmts] | stmts
    std::vector<StmtPtr> exceptHandlers()
    {
        // Without 'on', the except part is a plain statement list. With handlers, the exception
        // type and variable names are read and discarded, and every handler statement, plus any
        // else statements, goes into one list that execTry runs as a whole.
        if (!isWord("on"))
            return statementList({"end"});
        std::vector<StmtPtr> handlers;
        while (acceptWord("on")) {
            expectName();
            if (acceptSymbol(":"))
                expectName();
            expectWord("do");
            handlers.push_back(statement());
            acceptSymbol(";");
        }
        if (acceptWord("else")) {
            for (auto& s : statementList({"end"}))
                handlers.push_back(std::move(s));
        }
        return handlers;
    }

    StmtPtr caseStatement(const Token& at)
    {
        // Labels may be ranges, and each branch takes a single statement. A branch not followed by
        // ';' ends the branch list, after which 'else' or 'end' must come.
        auto s = stmtNode(StmtKind::Case, at);
        s->condition = expression();
        expectWord("of");
        while (!isWord("end") && !isWord("else")) {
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
        if (acceptWord("else"))
            s->elseBody = statementList({"end"});
        expectWord("end");
        return s;
    }
};

}  // namespace

// Each call builds a fresh Parser over the text.
ExprPtr parseExpression(std::string_view text) { return Parser(text).expressionOnly(); }

Program parseProgram(std::string_view text) { return Parser(text).program(); }

// The name is trimmed and compared without regard to case. A blank name selects Pascal, and an
// unrecognised one gives Unknown.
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
