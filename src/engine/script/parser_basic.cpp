// BasicScript: line-oriented Basic over the same tree as PascalScript.

#include "base/strings.h"
#include "engine/script/lexer.h"
#include "engine/script/parser.h"
#include "engine/script/parser_base.h"
#include "engine/script/script_error.h"
#include "engine/script/syntax_helpers.h"

#include <array>

namespace pt::engine::script {

namespace {

constexpr std::array kBasicKeywords = {
    "and",   "as",   "call",  "case",     "dim",    "do",    "each",    "else", "elseif",
    "end",   "exit", "for",   "function", "if",     "is",    "loop",    "mod",  "next",
    "not",   "or",   "rem",   "return",   "select", "step",  "sub",     "then", "to",
    "until", "wend", "while", "xor",      "try",    "catch", "finally",
};

class BasicParser : public DeclaringParser {
public:
    explicit BasicParser(std::string_view source)
        : DeclaringParser(tokenize(source, Dialect::Basic), {kBasicKeywords, false})
    {
    }

private:
    void topLevel(Program& prog, Stmt& main) override
    {
        for (;;) {
            skipLineEnds();
            if (atEnd())
                break;
            if (isWord("sub") || isWord("function")) {
                prog.routines.push_back(routine());
                continue;
            }
            auto st = statement();
            if (st->kind != StmtKind::Empty)
                main.body.push_back(std::move(st));
            endOfStatement();
        }
    }

    bool isLineEnd() const { return atEnd() || isSymbol("\n") || isSymbol(":"); }
    void skipLineEnds()
    {
        while (isSymbol("\n") || isSymbol(":"))
            next();
    }
    void endOfStatement()
    {
        if (!isLineEnd())
            fail("End of statement expected");
    }
    bool atExpressionEnd() const override { return isLineEnd(); }

    // ---- declarations ----

    std::unique_ptr<Routine> routine()
    {
        auto r = std::make_unique<Routine>();
        r->line = current().line;
        r->isFunction = isWord("function");
        const std::string kind = r->isFunction ? "function" : "sub";
        next();
        r->name = expectName();
        if (acceptSymbol("(")) {
            while (!isSymbol(")")) {
                VarDecl p;
                if (acceptWord("byref"))
                    p.byReference = true;
                else
                    acceptWord("byval");
                p.name = expectName();
                if (acceptWord("as"))
                    p.typeName = expectName();
                r->parameters.push_back(std::move(p));
                if (!acceptSymbol(","))
                    break;
            }
            expectSymbol(")");
        }
        if (acceptWord("as"))
            r->resultType = expectName();
        auto body = stmtNode(StmtKind::Block, current());
        body->body = withLocals(r->locals, [&] { return block({"end"}); });
        expectWord("end");
        expectWord(kind);
        r->body = std::move(body);
        return r;
    }

    StmtPtr dim()
    {
        return declarators([&](VarDecl& d) {
            if (acceptWord("as"))
                d.typeName = expectName();
        });
    }

    // ---- statements ----

    // Statements up to one of the closing words (not consumed).
    std::vector<StmtPtr> block(std::initializer_list<std::string_view> closers)
    {
        std::vector<StmtPtr> list;
        for (;;) {
            skipLineEnds();
            if (atEnd())
                fail("'" + std::string(*closers.begin()) + "' expected");
            for (auto c : closers)
                if (isWord(c))
                    return list;
            auto st = statement();
            if (st->kind != StmtKind::Empty)
                list.push_back(std::move(st));
            endOfStatement();
        }
    }

    StmtPtr statement()
    {
        NestingGuard guard(*this);
        const Token& at = current();
        if (acceptWord("dim"))
            return dim();
        if (acceptWord("if"))
            return ifStatement(at);
        if (acceptWord("for"))
            return forStatement(at);
        if (acceptWord("while")) {
            auto s = stmtNode(StmtKind::While, at);
            s->condition = expression();
            s->body = block({"wend"});
            expectWord("wend");
            return s;
        }
        if (acceptWord("do"))
            return doStatement(at);
        if (acceptWord("select"))
            return selectStatement(at);
        if (acceptWord("exit")) {
            if (acceptWord("for") || acceptWord("do") || acceptWord("while"))
                return stmtNode(StmtKind::Break, at);
            if (!acceptWord("sub") && !acceptWord("function"))
                fail("'Sub', 'Function', 'For' or 'Do' expected");
            return stmtNode(StmtKind::Exit, at);
        }
        if (acceptWord("return")) {
            auto s = stmtNode(StmtKind::Exit, at);
            if (!isLineEnd())
                s->expr = expression();
            return s;
        }
        acceptWord("call");
        auto target = postfix(primary());  // a designator: "=" after it assigns
        if (acceptSymbol("=")) {
            auto s = stmtNode(StmtKind::Assign, at);
            s->target = std::move(target);
            s->expr = expression();
            return s;
        }
        // "Engine.ShowBand Child1": a call without parentheses
        if (!isLineEnd() && !isWord("else") &&
            (target->kind == ExprKind::Identifier || target->kind == ExprKind::Member)) {
            auto call = node(ExprKind::Call, at);
            call->name = target->name;
            if (target->kind == ExprKind::Member)
                call->object = std::move(target->object);
            do
                call->args.push_back(expression());
            while (acceptSymbol(","));
            target = std::move(call);
        }
        auto s = stmtNode(StmtKind::Expression, at);
        s->expr = std::move(target);
        return s;
    }

    StmtPtr ifStatement(const Token& at)
    {
        auto s = stmtNode(StmtKind::If, at);
        s->condition = expression();
        expectWord("then");
        if (!isSymbol("\n")) {
            // one-line form: If c Then a [Else b]
            s->body.push_back(statement());
            if (acceptWord("else"))
                s->elseBody.push_back(statement());
            return s;
        }
        s->body = block({"elseif", "else", "end"});
        if (isWord("elseif")) {
            const Token& elseifAt = current();
            next();
            s->elseBody.push_back(ifStatement(elseifAt));
            return s;  // the nested If consumed "End If"
        }
        if (acceptWord("else"))
            s->elseBody = block({"end"});
        expectWord("end");
        expectWord("if");
        return s;
    }

    StmtPtr forStatement(const Token& at)
    {
        const std::string var = expectName();
        expectSymbol("=");
        auto start = expression();
        expectWord("to");
        auto limit = expression();
        ExprPtr step;
        if (acceptWord("step"))
            step = expression();
        auto body = block({"next"});
        expectWord("next");
        if (isName(current()))
            next();
        if (!step) {
            auto s = stmtNode(StmtKind::For, at);
            s->name = var;
            s->expr = std::move(start);
            s->limit = std::move(limit);
            s->body = std::move(body);
            return s;
        }
        // With a step: v = start; While (v - limit) * step <= 0 ... v = v + step
        auto outer = stmtNode(StmtKind::Block, at);
        auto varNode = [&] {
            auto v = node(ExprKind::Identifier, at);
            v->name = var;
            return v;
        };
        auto init = stmtNode(StmtKind::Assign, at);
        init->target = varNode();
        init->expr = std::move(start);
        outer->body.push_back(std::move(init));
        auto loop = stmtNode(StmtKind::While, at);
        auto distance = node(ExprKind::Binary, at);
        distance->binaryOp = BinaryOp::Subtract;
        distance->args.push_back(varNode());
        distance->args.push_back(std::move(limit));
        auto scaled = node(ExprKind::Binary, at);
        scaled->binaryOp = BinaryOp::Multiply;
        scaled->args.push_back(std::move(distance));
        scaled->args.push_back(cloneExpr(*step));
        auto zero = node(ExprKind::Literal, at);
        zero->value = std::int64_t(0);
        auto cond = node(ExprKind::Binary, at);
        cond->binaryOp = BinaryOp::LessEqual;
        cond->args.push_back(std::move(scaled));
        cond->args.push_back(std::move(zero));
        loop->condition = std::move(cond);
        loop->body = std::move(body);
        auto advance = stmtNode(StmtKind::Assign, at);
        advance->target = varNode();
        auto sum = node(ExprKind::Binary, at);
        sum->binaryOp = BinaryOp::Add;
        sum->args.push_back(varNode());
        sum->args.push_back(std::move(step));
        advance->expr = std::move(sum);
        loop->elseBody.push_back(std::move(advance));
        outer->body.push_back(std::move(loop));
        return outer;
    }

    ExprPtr negate(ExprPtr e, const Token& at) const
    {
        auto n = node(ExprKind::Unary, at);
        n->unaryOp = UnaryOp::Not;
        n->args.push_back(std::move(e));
        return n;
    }

    // Do [While|Until c] ... Loop [While|Until c]
    StmtPtr doStatement(const Token& at)
    {
        ExprPtr pre;
        bool preUntil = false;
        if (acceptWord("while"))
            pre = expression();
        else if ((preUntil = acceptWord("until")))
            pre = expression();
        auto body = block({"loop"});
        expectWord("loop");
        ExprPtr post;
        bool postWhile = false;
        if ((postWhile = acceptWord("while")))
            post = expression();
        else if (acceptWord("until"))
            post = expression();
        if (pre && post)
            fail("A Do loop takes one condition");
        if (post) {
            auto s = stmtNode(StmtKind::Repeat, at);
            s->body = std::move(body);
            s->condition = std::move(post);
            s->conditionInverted = postWhile;
            return s;
        }
        auto s = stmtNode(StmtKind::While, at);
        if (pre) {
            s->condition = std::move(pre);
            s->conditionInverted = preUntil;
        } else {
            s->condition = node(ExprKind::Literal, at);
            s->condition->value = true;
        }
        s->body = std::move(body);
        return s;
    }

    StmtPtr selectStatement(const Token& at)
    {
        expectWord("case");
        auto s = stmtNode(StmtKind::Case, at);
        s->condition = expression();
        skipLineEnds();
        while (acceptWord("case")) {
            // Case Else takes everything up to End and stops the loop, so no Case may follow it.
            if (acceptWord("else")) {
                s->elseBody = block({"end"});
                break;
            }
            CaseBranch branch;
            do {
                auto low = expression();
                // "Case 1 To 5, 9" gives two labels: a Binary node marked isRange that holds 1 and
                // 5, and 9 on its own.
                if (acceptWord("to")) {
                    auto range = node(ExprKind::Binary, at);
                    range->isRange = true;
                    range->args.push_back(std::move(low));
                    range->args.push_back(expression());
                    branch.labels.push_back(std::move(range));
                } else {
                    branch.labels.push_back(std::move(low));
                }
            } while (acceptSymbol(","));
            // The branch body ends at the next Case or at End, and neither word is consumed. The
            // while test then takes the Case word.
            branch.body = stmtNode(StmtKind::Block, current());
            branch.body->body = block({"case", "end"});
            s->branches.push_back(std::move(branch));
        }
        expectWord("end");
        expectWord("select");
        return s;
    }

    // ---- expressions: Xor < Or < And < Not < comparison < & < + - < Mod < \ < * / < unary - < ^ ----

    ExprPtr expression() override { return xorLevel(); }

    // Xor is the loosest level. Each level below hands the next tighter level to operatorChain,
    // together with its own spellings.
    ExprPtr xorLevel()
    {
        static constexpr OperatorSpelling ops[] = {{"xor", BinaryOp::Xor}};
        return operatorChain([&] { return orLevel(); }, ops);
    }
    ExprPtr orLevel()
    {
        static constexpr OperatorSpelling ops[] = {{"or", BinaryOp::Or}};
        return operatorChain([&] { return andLevel(); }, ops);
    }
    ExprPtr andLevel()
    {
        static constexpr OperatorSpelling ops[] = {{"and", BinaryOp::And}};
        return operatorChain([&] { return notLevel(); }, ops);
    }
    // Not recurses into itself, so "Not Not a" nests twice. It sits above comparison, so "Not a =
    // b" negates the whole comparison.
    ExprPtr notLevel()
    {
        NestingGuard guard(*this);
        const Token& at = current();
        if (acceptWord("not"))
            return negate(notLevel(), at);
        return comparison();
    }
    ExprPtr comparison()
    {
        // Comparisons take concatenations as operands, so "a & b = c" compares the joined text
        // with c.
        return leftChain([&] { return concat(); }, [&] { return comparisonAhead(); });
    }
    // "&" joins texts: both sides become text first.
    ExprPtr concat()
    {
        auto left = additive();
        // n counts the joins. A chain longer than kMaxChain fails instead of growing the tree
        // further.
        for (int n = 0; isSymbol("&"); ++n) {
            if (n > kMaxChain)
                fail("Expression is too long");
            const Token& at = current();
            next();
            // Both sides are wrapped in VarToStr and added, so "a & b & c" gives
            // Add(VarToStr(Add(VarToStr(a), VarToStr(b))), VarToStr(c)).
            left = binary(asText(std::move(left), at), BinaryOp::Add, asText(additive(), at), at);
        }
        return left;
    }
    ExprPtr asText(ExprPtr e, const Token& at) const
    {
        // Builds a VarToStr call with e as its only argument, marked as written with parentheses.
        auto call = node(ExprKind::Call, at);
        call->name = "VarToStr";
        call->hadParentheses = true;
        call->args.push_back(std::move(e));
        return call;
    }
    ExprPtr additive()
    {
        static constexpr OperatorSpelling ops[] = {{"+", BinaryOp::Add}, {"-", BinaryOp::Subtract}};
        return operatorChain([&] { return modLevel(); }, ops);
    }
    ExprPtr modLevel()
    {
        static constexpr OperatorSpelling ops[] = {{"mod", BinaryOp::Mod}};
        return operatorChain([&] { return intDivLevel(); }, ops);
    }
    ExprPtr intDivLevel()
    {
        static constexpr OperatorSpelling ops[] = {{"\\", BinaryOp::IntDiv}};
        return operatorChain([&] { return multiplicative(); }, ops);
    }
    ExprPtr multiplicative()
    {
        static constexpr OperatorSpelling ops[] = {{"*", BinaryOp::Multiply}, {"/", BinaryOp::Divide}};
        return operatorChain([&] { return unary(); }, ops);
    }
    ExprPtr unary()
    {
        NestingGuard guard(*this);
        const Token& at = current();
        if (acceptSymbol("-") || acceptSymbol("+")) {
            // previous() is the sign just accepted. A plus sign is dropped, and only a minus adds
            // a Negate node.
            const bool minus = previous().text == "-";
            // The operand is read by unary() again, so repeated signs stack: "- -a" gives
            // Negate(Negate(a)).
            auto operand = unary();
            if (!minus)
                return operand;
            auto e = node(ExprKind::Unary, at);
            e->unaryOp = UnaryOp::Negate;
            e->args.push_back(std::move(operand));
            return e;
        }
        // The sign is read before power(), so "-2 ^ 2" gives Negate(Power(2, 2)).
        return power();
    }
    ExprPtr power()
    {
        auto base = postfix(primary());
        if (!isSymbol("^"))
            return base;
        const Token& at = current();
        next();
        // "^" becomes a call to Power. The exponent is parsed by unary(), so "2 ^ -1" is accepted
        // and "2 ^ 3 ^ 2" groups as Power(2, Power(3, 2)).
        auto call = node(ExprKind::Call, at);
        call->name = "Power";
        call->hadParentheses = true;
        call->args.push_back(std::move(base));
        call->args.push_back(unary());
        return call;
    }
};

}  // namespace

// Each call builds a fresh BasicParser over the text and returns its program().
Program parseBasicProgram(std::string_view text) { return BasicParser(text).program(); }

}  // namespace pt::engine::script
