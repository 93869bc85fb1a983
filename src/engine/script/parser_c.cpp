// C++Script and JScript: C-family syntax over the same tree as PascalScript.

#include "base/strings.h"
#include "engine/script/lexer.h"
#include "engine/script/parser.h"
#include "engine/script/parser_base.h"
#include "engine/script/script_error.h"
#include "engine/script/syntax_helpers.h"

#include <array>
#include <span>

namespace pt::engine::script {

namespace {

// Reserved words of the C-family dialects, given to DeclaringParser together with the flag true
// when a parser is built.
constexpr std::array kCKeywords = {
    "if",       "else", "while", "do",      "for", "switch",   "case", "default", "return", "break",
    "continue", "try",  "catch", "finally", "var", "function", "void", "new",     "delete",
};

// Parses C-family text, tokenized with Dialect::CFamily, into the shared Program tree. Statements
// end with ";" and blocks use braces. for, switch labels, ++/--, compound assignment,
// try-catch-finally and ?: are rewritten into Block, While, Case, Assign, nested Try and IIF call
// nodes.
class CParser : public DeclaringParser {
public:
    explicit CParser(std::string_view source)
        : DeclaringParser(tokenize(source, Dialect::CFamily), {kCKeywords, true})
    {
    }

private:
    // The checks run in this order at each token: a stray ";" is skipped, "function" starts a
    // JScript routine, and "Type Name(" starts a typed routine. A "{" seen while main is still
    // empty is the main block, and anything else is a statement of main.
    void topLevel(Program& prog, Stmt& main) override
    {
        while (!atEnd()) {
            if (isSymbol(";")) {
                next();
            } else if (isWord("function")) {
                prog.routines.push_back(function(false));
            } else if (startsCFunction()) {
                prog.routines.push_back(function(true));
            } else if (isSymbol("{") && main.body.empty()) {
                // C++Script's main block
                auto block = blockStatement();
                // The main block's statements are spliced into main. Once main holds a statement,
                // a later "{" fails the empty test and is read as an ordinary block statement.
                for (auto& st : block->body)
                    main.body.push_back(std::move(st));
            } else {
                auto st = statement();
                if (st->kind != StmtKind::Empty)
                    main.body.push_back(std::move(st));
            }
        }
    }

    // ---- declarations ----

    // "int F(" or "void F(" at the top level.
    bool startsCFunction() const
    {
        // Three tokens decide. "int F(" and "void F(" qualify, while "int a = 1;" fails at the
        // third token and "F(1)" at the second, so both stay statements.
        return (isName(current()) || isWord("void")) && isName(ahead(1)) &&
               ahead(2).kind == TokenKind::Symbol && ahead(2).text == "(";
    }

    // "int F(int a, string &b) { }" when typed, else JScript's "function F(a, b) { }".
    std::unique_ptr<Routine> function(bool typed)
    {
        auto r = std::make_unique<Routine>();
        r->line = current().line;
        // A void routine is a procedure, and every JScript function counts as a function. For
        // typed routines, resultType is the type word's text.
        r->isFunction = !typed || !isWord("void");
        if (typed)
            r->resultType = current().text;
        next();
        r->name = expectName();
        expectSymbol("(");
        while (!isSymbol(")")) {
            VarDecl p;
            // A parameter type is seen only as two names in a row: "int a" is typed and "a" alone
            // is not. In "string &b" the & after the type marks b as by reference.
            if (typed && isName(current()) && isName(ahead(1))) {
                p.typeName = current().text;
                next();
            }
            if (typed && acceptSymbol("&"))
                p.byReference = true;
            p.name = expectName();
            r->parameters.push_back(std::move(p));
            if (!acceptSymbol(","))
                break;
        }
        expectSymbol(")");
        routineBody(*r);
        return r;
    }

    void routineBody(Routine& r)
    {
        // The body block is parsed with r.locals handed to withLocals, so the declarations inside
        // it are kept on the routine.
        r.body = withLocals(r.locals, [&] { return blockStatement(); });
    }

    // "int a = 1, b;" or "var a = 1, b;": declared where the routine (or the script)
    // keeps its variables, initialised by an assignment at this point.
    StmtPtr declaration(std::string typeName)
    {
        // Every declarator gets the same type name, and "var" passes an empty one. Example: "int a
        // = 1, b;" types both a and b as int.
        auto block = declarators([&](VarDecl& d) { d.typeName = typeName; });
        expectSymbol(";");
        return block;
    }

    // ---- statements ----

    StmtPtr blockStatement()
    {
        // Empty statements are dropped. Reaching end of input before "}" fails instead of looping.
        auto s = stmtNode(StmtKind::Block, current());
        expectSymbol("{");
        while (!isSymbol("}")) {
            if (atEnd())
                fail("'}' expected");
            auto st = statement();
            if (st->kind != StmtKind::Empty)
                s->body.push_back(std::move(st));
        }
        expectSymbol("}");
        return s;
    }

    StmtPtr condition(StmtKind kind, const Token& at)
    {
        // Builds a node of the given kind from a parenthesised header such as "if (c)" or "while
        // (c)", leaving the body to the caller.
        auto s = stmtNode(kind, at);
        expectSymbol("(");
        s->condition = expression();
        expectSymbol(")");
        return s;
    }

    StmtPtr statement()
    {
        NestingGuard guard(*this);
        const Token& at = current();
        if (acceptSymbol(";"))
            return stmtNode(StmtKind::Empty, at);
        if (isSymbol("{"))
            return blockStatement();
        // Keywords are checked only on identifier tokens. A statement starting with a symbol, such
        // as "++i", goes straight to simpleStatement.
        if (current().kind == TokenKind::Identifier) {
            const std::string& w = current().text;
            if (w == "if") {
                next();
                auto s = condition(StmtKind::If, at);
                // The then-part is a single statement, so a nested if takes the nearest else: "if
                // (a) if (b) x; else y;" attaches y to if (b).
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
                // do body while (c) becomes a Repeat with the inverted flag set. The closing ";"
                // is optional.
                auto s = stmtNode(StmtKind::Repeat, at);
                s->body.push_back(statement());
                if (!isWord("while"))
                    fail("'while' expected");
                next();
                expectSymbol("(");
                s->condition = expression();
                s->conditionInverted = true;  // turns go on while it holds
                expectSymbol(")");
                acceptSymbol(";");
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
                expectSymbol(";");
                return s;
            }
            // Neither break nor continue takes a label, and each must be followed directly by ";".
            if (w == "break" || w == "continue") {
                next();
                expectSymbol(";");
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
            // Two names in a row start a typed declaration, such as "int a = 1;" or "TStringList
            // l;".
            if (isName(current()) && isName(ahead(1))) {
                std::string type = current().text;
                next();
                return declaration(type);
            }
        }
        // Everything else is an assignment, step or call, and it must end with ";".
        auto s = simpleStatement();
        expectSymbol(";");
        return s;
    }

    // An assignment, ++/--, or a call; no trailing ';'.
    StmtPtr simpleStatement()
    {
        const Token& at = current();
        // Prefix and postfix forms build the same Assign: "++i" and "i++" both give i = i + 1,
        // because the value of a statement is not used.
        if (isSymbol("++") || isSymbol("--")) {
            const bool inc = isSymbol("++");
            next();
            auto target = unary();
            return stepAssign(std::move(target), inc ? BinaryOp::Add : BinaryOp::Subtract, nullptr, at);
        }
        // The target is read as a full expression, and the token after it picks the form of the
        // statement.
        auto target = expression();
        static constexpr OperatorSpelling compound[] = {{"+=", BinaryOp::Add},
                                                        {"-=", BinaryOp::Subtract},
                                                        {"*=", BinaryOp::Multiply},
                                                        {"/=", BinaryOp::Divide}};
        // "x += 2" becomes x = x + 2. The right side is a full expression, so "x *= a + b" gives x
        // = x * (a + b).
        if (const auto op = operatorAhead(compound)) {
            next();
            return stepAssign(std::move(target), *op, expression(), at);
        }
        if (acceptSymbol("++"))
            return stepAssign(std::move(target), BinaryOp::Add, nullptr, at);
        if (acceptSymbol("--"))
            return stepAssign(std::move(target), BinaryOp::Subtract, nullptr, at);
        // A plain "=" or a bare call is handed to the shared assignmentOrCall.
        return assignmentOrCall(std::move(target), "=", at);
    }

    // target op= amount (amount null: 1)
    StmtPtr stepAssign(ExprPtr target, BinaryOp op, ExprPtr amount, const Token& at)
    {
        // A null amount means one, which is what ++ and -- pass.
        if (!amount) {
            amount = node(ExprKind::Literal, at);
            amount->value = std::int64_t(1);
        }
        auto value = node(ExprKind::Binary, at);
        value->binaryOp = op;
        // The target appears twice, as the left operand and as the assignment target, so the
        // operand gets a copy.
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
        // Worked example: "for (int i = 0; i < 3; i++) s += i;" gives Block { declaration of i;
        // While (i < 3) { s = s + i } step { i = i + 1 } }. The outer block keeps the initialiser
        // ahead of the loop.
        auto outer = stmtNode(StmtKind::Block, at);
        expectSymbol("(");
        // Each of the three parts may be empty. No init adds nothing, no condition tests a true
        // literal, and no step leaves elseBody empty.
        if (!acceptSymbol(";")) {
            if (isWord("var")) {
                next();
                outer->body.push_back(declaration(""));
            } else if (isName(current()) && isName(ahead(1))) {
                std::string type = current().text;
                next();
                outer->body.push_back(declaration(type));
            } else {
                outer->body.push_back(simpleStatement());
                expectSymbol(";");
            }
        }
        auto loop = stmtNode(StmtKind::While, at);
        if (isSymbol(";")) {
            loop->condition = node(ExprKind::Literal, at);
            loop->condition->value = true;
        } else {
            loop->condition = expression();
        }
        expectSymbol(";");
        // Step parts are separated by commas, so "i++, j--" gives two Assigns in elseBody, kept in
        // source order.
        while (!isSymbol(")")) {
            loop->elseBody.push_back(simpleStatement());
            if (!acceptSymbol(","))
                break;
        }
        expectSymbol(")");
        loop->body.push_back(statement());
        outer->body.push_back(std::move(loop));
        return outer;
    }

    // Each case runs to its "break"; labels without statements share the next body.
    StmtPtr switchStatement(const Token& at)
    {
        auto s = stmtNode(StmtKind::Case, at);
        expectSymbol("(");
        s->condition = expression();
        expectSymbol(")");
        expectSymbol("{");
        // Labels collect until the first statement after them, so "case 1: case 2: f();" gives one
        // branch with labels 1 and 2.
        std::vector<ExprPtr> pendingLabels;
        bool inDefault = false;
        // Points at the statement list being filled, or is null when the next statement must open
        // a new branch.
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
                expectSymbol(":");
                // A new label closes the current branch, so the statements of one case are never
                // copied into the next.
                body = nullptr;
                continue;
            }
            if (!body) {
                // default sends the statements that follow to elseBody. Labels pending alongside
                // it, as in "case 1: default:", are dropped.
                if (inDefault) {
                    body = &s->elseBody;
                    inDefault = false;
                    pendingLabels.clear();
                } else {
                    // A statement with no label before it, such as one after a break, fails here.
                    if (pendingLabels.empty())
                        fail("'case' expected");
                    CaseBranch branch;
                    // The labels are moved and then cleared, so the vector is empty for the next
                    // branch.
                    branch.labels = std::move(pendingLabels);
                    pendingLabels.clear();
                    branch.body = stmtNode(StmtKind::Block, current());
                    s->branches.push_back(std::move(branch));
                    // A new branch is added only while body is null, so branches never grows while
                    // this pointer is held.
                    body = &s->branches.back().body->body;
                }
            }
            // "case 1: break;" still leaves a branch for 1 with an empty body, so the value
            // matches and does nothing.
            if (isWord("break")) {
                next();
                expectSymbol(";");
                body = nullptr;
                continue;
            }
            auto st = statement();
            if (st->kind != StmtKind::Empty)
                body->push_back(std::move(st));
        }
        expectSymbol("}");
        return s;
    }

    StmtPtr tryStatement(const Token& at)
    {
        // The inner Try holds the try block in body and the catch block in elseBody. The catch
        // variable's name is read and discarded.
        auto inner = stmtNode(StmtKind::Try, at);
        inner->body.push_back(blockStatement());
        bool hasCatch = false;
        if (isWord("catch")) {
            next();
            if (acceptSymbol("(")) {
                expectName();
                expectSymbol(")");
            }
            inner->elseBody.push_back(blockStatement());
            hasCatch = true;
        }
        // Without finally, a catch is required.
        if (!isWord("finally")) {
            if (!hasCatch)
                fail("'catch' or 'finally' expected");
            return inner;
        }
        next();
        // With finally, an outer Try marked isFinally wraps the rest: "try {A} catch {B} finally
        // {C}" gives Finally(Try(A, B), C). Without a catch, A goes straight into the outer body.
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

    ExprPtr expression() override
    {
        // "c ? a : b" becomes an IIF call with three arguments. Both branches are full
        // expressions, so "a ? b : c ? d : e" gives IIF(a, b, IIF(c, d, e)).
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
        expectSymbol(":");
        call->args.push_back(expression());
        return call;
    }

    using Level = ExprPtr (CParser::*)();

    ExprPtr leftAssoc(Level operand, std::span<const OperatorSpelling> operators)
    {
        // Turns a member-function pointer into the callable that operatorChain takes, so each
        // level names only its operand level and its spellings.
        return operatorChain([&] { return (this->*operand)(); }, operators);
    }

    ExprPtr logicalOr()
    {
        // "||" and "|" both map to Or, and "&&" and "&" both map to And. Each pair differs only in
        // precedence.
        static constexpr OperatorSpelling ops[] = {{"||", BinaryOp::Or}};
        return leftAssoc(&CParser::logicalAnd, ops);
    }
    ExprPtr logicalAnd()
    {
        static constexpr OperatorSpelling ops[] = {{"&&", BinaryOp::And}};
        return leftAssoc(&CParser::bitOr, ops);
    }
    ExprPtr bitOr()
    {
        static constexpr OperatorSpelling ops[] = {{"|", BinaryOp::Or}};
        return leftAssoc(&CParser::bitXor, ops);
    }
    ExprPtr bitXor()
    {
        static constexpr OperatorSpelling ops[] = {{"^", BinaryOp::Xor}};
        return leftAssoc(&CParser::bitAnd, ops);
    }
    ExprPtr bitAnd()
    {
        static constexpr OperatorSpelling ops[] = {{"&", BinaryOp::And}};
        return leftAssoc(&CParser::equality, ops);
    }
    ExprPtr equality()
    {
        static constexpr OperatorSpelling ops[] = {{"==", BinaryOp::Equal}, {"!=", BinaryOp::NotEqual}};
        return leftAssoc(&CParser::relational, ops);
    }
    ExprPtr relational()
    {
        static constexpr OperatorSpelling ops[] = {{"<", BinaryOp::Less},
                                                   {">", BinaryOp::Greater},
                                                   {"<=", BinaryOp::LessEqual},
                                                   {">=", BinaryOp::GreaterEqual}};
        return leftAssoc(&CParser::shift, ops);
    }
    ExprPtr shift()
    {
        static constexpr OperatorSpelling ops[] = {{"<<", BinaryOp::Shl}, {">>", BinaryOp::Shr}};
        return leftAssoc(&CParser::additive, ops);
    }
    ExprPtr additive()
    {
        static constexpr OperatorSpelling ops[] = {{"+", BinaryOp::Add}, {"-", BinaryOp::Subtract}};
        return leftAssoc(&CParser::multiplicative, ops);
    }
    ExprPtr multiplicative()
    {
        // "%" maps to BinaryOp::Mod, the same operator the Basic dialect's Mod uses.
        static constexpr OperatorSpelling ops[] = {
            {"*", BinaryOp::Multiply}, {"/", BinaryOp::Divide}, {"%", BinaryOp::Mod}};
        return leftAssoc(&CParser::unary, ops);
    }

    ExprPtr unary()
    {
        NestingGuard guard(*this);
        const Token& at = current();
        UnaryOp op{};
        // "!" and "~" both become Not. A unary plus keeps a Plus node here, where Basic drops it.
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
        // The operand is read by unary() again, so "!-a" nests as Not(Negate(a)).
        e->args.push_back(unary());
        return e;
    }
};

}  // namespace

// Each call builds a fresh CParser over the text and returns its program().
Program parseCFamilyProgram(std::string_view text) { return CParser(text).program(); }

}  // namespace pt::engine::script
