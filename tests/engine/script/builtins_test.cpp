// The built-in table on its own: built-ins that take argument nodes evaluate only what
// they need, in source order, and write back through the call site.

#include "engine/script/builtins.h"
#include "engine/script/script_error.h"
#include "engine/format/date_time.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace pt::engine;
using namespace pt::engine::script;

namespace {

// Records every argument it evaluates (an identifier by its name, a literal as
// "literal") and every variable it assigns.
class RecordingSite final : public CallSite {
public:
    // Holds the variables by name and records, in order, every evaluated argument and every text
    // passed to evaluateText.
    std::map<std::string, Variant> variables;
    std::vector<std::string> evaluated;
    std::vector<std::string> texts;

    const ValueRules& rules() const override { return rules_; }
    Variant evaluate(const Expr& argument) override
    {
        // A literal is recorded as "literal", so a test can see how many literals were touched. An
        // identifier is looked up with at(), so an unknown name throws instead of quietly creating
        // a variable.
        if (argument.kind == ExprKind::Literal) {
            evaluated.push_back("literal");
            return argument.value;
        }
        evaluated.push_back(argument.name);
        return variables.at(argument.name);
    }
    // Writes by target name and creates the variable if it is missing, so outputs such as y, m and
    // day show up in the after-map.
    void assign(const Expr& target, const Variant& value) override { variables[target.name] = value; }
    // Returns a fixed value, so a result that came through this path can be told apart from one
    // read from variables.
    Variant evaluateText(std::string_view expressionText) override
    {
        texts.emplace_back(expressionText);
        return std::string("from text");
    }
    // Only Memo1 counts as an object. FindObject relies on this.
    bool isObjectName(std::string_view name) override { return name == "Memo1"; }

private:
    ValueRules rules_;
};

ExprPtr literal(Variant value)
{
    auto e = std::make_unique<Expr>();
    e->kind = ExprKind::Literal;
    e->value = std::move(value);
    return e;
}

ExprPtr name(const std::string& n)
{
    auto e = std::make_unique<Expr>();
    e->kind = ExprKind::Identifier;
    e->name = n;
    return e;
}

// Arguments given as identifiers ("n") or, when they start with a quote, as text literals.
std::vector<ExprPtr> arguments(const std::vector<std::string>& written)
{
    std::vector<ExprPtr> out;
    for (const auto& w : written)
        out.push_back(w.starts_with('\'') ? literal(w.substr(1)) : name(w));
    return out;
}

TEST(BuiltinTableTest, IifEvaluatesOnlyTheBranchItTakes)
{
    struct Case {
        bool condition;
        const char* expected;
        std::vector<std::string> evaluated;
    };
    const Case cases[] = {
        {true, "yes", {"cond", "yes"}},
        {false, "no", {"cond", "no"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.condition);
        RecordingSite site;
        site.variables = {{"cond", c.condition}, {"yes", std::string("yes")}, {"no", std::string("no")}};
        // The name is looked up in any case: this table uses IIF, and the count test uses iif.
        const auto result = callBuiltin("IIF", arguments({"cond", "yes", "no"}), site);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->get<std::string>(), c.expected);
        EXPECT_EQ(site.evaluated, c.evaluated);
    }
}

TEST(BuiltinTableTest, ProceduresWriteIntoTheirVarParameters)
{
    struct Case {
        const char* call;
        std::vector<std::string> args;
        std::map<std::string, Variant> before;
        std::map<std::string, Variant> after;
    };
    // Delete(s, 2, 2) removes two characters from position 2, counting from 1, so abcde becomes
    // ade. A start of 9 past the end changes nothing. Insert at 3 goes before the third character,
    // and at 99 it appends. SetLength truncates, or pads with spaces. DecodeDate fills y, m and
    // day and leaves d as it was.
    const Case cases[] = {
        {"Inc", {"n"}, {{"n", std::int64_t(4)}}, {{"n", std::int64_t(5)}}},
        {"inc",
         {"n", "step"},
         {{"n", std::int64_t(4)}, {"step", std::int64_t(3)}},
         {{"n", std::int64_t(7)}, {"step", std::int64_t(3)}}},
        {"Dec", {"n"}, {{"n", std::int64_t(4)}}, {{"n", std::int64_t(3)}}},
        {"Delete", {"s", "'2", "'2"}, {{"s", std::string("abcde")}}, {{"s", std::string("ade")}}},
        {"Delete", {"s", "'9", "'2"}, {{"s", std::string("abcde")}}, {{"s", std::string("abcde")}}},
        {"Insert", {"'XY", "s", "'3"}, {{"s", std::string("abcde")}}, {{"s", std::string("abXYcde")}}},
        {"Insert", {"'XY", "s", "'99"}, {{"s", std::string("ab")}}, {{"s", std::string("abXY")}}},
        {"SetLength", {"s", "'2"}, {{"s", std::string("abcde")}}, {{"s", std::string("ab")}}},
        {"SetLength", {"s", "'4"}, {{"s", std::string("ab")}}, {{"s", std::string("ab  ")}}},
        {"DecodeDate",
         {"d", "y", "m", "day"},
         {{"d", encodeDate(2025, 8, 17)}},
         {{"d", encodeDate(2025, 8, 17)},
          {"y", std::int64_t(2025)},
          {"m", std::int64_t(8)},
          {"day", std::int64_t(17)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        RecordingSite site;
        site.variables = c.before;
        const auto result = callBuiltin(c.call, arguments(c.args), site);
        ASSERT_TRUE(result);
        // Procedures give back a present but null Variant. An empty result is kept for calls the
        // table does not handle.
        EXPECT_TRUE(result->isNull());
        EXPECT_EQ(site.variables, c.after);
    }
}

TEST(BuiltinTableTest, ArgumentCountIsCheckedBeforeAnyArgumentIsEvaluated)
{
    struct Case {
        const char* call;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"iif", {"a", "b"}}, {"Inc", {}}, {"Inc", {"a", "b", "c"}}, {"DecodeDate", {"a", "b", "c"}},
        {"Get", {"a", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        RecordingSite site;
        try {
            callBuiltin(c.call, arguments(c.args), site);
            ADD_FAILURE() << "no error";
        } catch (const ExpressionError& e) {
            // Named as the expression writes it.
            EXPECT_EQ(std::string(e.what()), std::string("Wrong number of arguments for ") + c.call);
        }
        // A wrong count must be rejected before any argument is touched, so no side effect of
        // evaluation can happen first.
        EXPECT_TRUE(site.evaluated.empty());
    }
}

TEST(BuiltinTableTest, BuiltinsOnValuesGetEveryArgumentEvaluatedInOrder)
{
    RecordingSite site;
    site.variables = {{"s", std::string("anggaran")}, {"from", std::int64_t(3)}, {"count", std::int64_t(4)}};
    const auto result = callBuiltin("Copy", arguments({"s", "from", "count"}), site);
    ASSERT_TRUE(result);
    // Copy(s, 3, 4) takes four characters starting at the third, counting from 1.
    EXPECT_EQ(result->get<std::string>(), "ggar");
    EXPECT_EQ(site.evaluated, (std::vector<std::string>{"s", "from", "count"}));
}

// The second argument is a Set expression whose elements are evaluated as Format's value list: %d
// takes 7 and %s takes x.
TEST(BuiltinTableTest, FormatTakesASetLiteralAsItsArgumentList)
{
    RecordingSite site;
    site.variables = {{"n", std::int64_t(7)}};
    std::vector<ExprPtr> args;
    args.push_back(literal(std::string("%d-%s")));
    auto set = std::make_unique<Expr>();
    set->kind = ExprKind::Set;
    set->args.push_back(name("n"));
    set->args.push_back(literal(std::string("x")));
    args.push_back(std::move(set));
    const auto result = callBuiltin("Format", args, site);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->get<std::string>(), "7-x");
}

TEST(BuiltinTableTest, WindowlessDialogsAndRaisedExceptions)
{
    RecordingSite site;
    site.variables = {{"message", std::string("hello")}, {"answer", std::string("default")}};
    const auto shown = callBuiltin("ShowMessage", arguments({"message"}), site);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->isNull());
    // With no window to show it in, ShowMessage returns null and does not even evaluate its
    // argument.
    EXPECT_TRUE(site.evaluated.empty());  // nothing to show it to

    const auto asked = callBuiltin("InputBox", arguments({"'title", "'prompt", "answer"}), site);
    ASSERT_TRUE(asked);
    // InputBox answers with its third argument, the default, and evaluates only that argument.
    EXPECT_EQ(asked->get<std::string>(), "default");
    EXPECT_EQ(site.evaluated, (std::vector<std::string>{"answer"}));

    EXPECT_THROW(callBuiltin("RaiseException", arguments({"'boom"}), site), ExpressionError);
    try {
        // Without a message, RaiseException throws the fixed text below.
        callBuiltin("RaiseException", {}, site);
        ADD_FAILURE() << "no exception";
    } catch (const ExpressionError& e) {
        EXPECT_STREQ(e.what(), "Exception raised");
    }
}

TEST(BuiltinTableTest, ObjectsAndFieldsByName)
{
    RecordingSite site;
    const auto found = callBuiltin("FindObject", arguments({"'Memo1"}), site);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->get<std::string>(), "Memo1");
    const auto missing = callBuiltin("FindObject", arguments({"'Memo9"}), site);
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->isNull());

    // Get wraps its text argument in angle brackets and hands it to evaluateText, so ds."f" is
    // evaluated as <ds."f">.
    const auto field = callBuiltin("Get", arguments({"'ds.\"f\""}), site);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->get<std::string>(), "from text");
    EXPECT_EQ(site.texts, (std::vector<std::string>{"<ds.\"f\">"}));
}

TEST(BuiltinTableTest, CallsOnValuesReachOnlyBuiltinsThatTakeValues)
{
    const ValueRules rules;
    EXPECT_TRUE(isBuiltin("Inc"));
    // The overload on values reaches only built-ins that take values. Inc is a built-in, but it
    // needs a variable to write back to, so it gets no result here, just as an unknown name does.
    EXPECT_FALSE(callBuiltin("Inc", std::vector<Variant>{std::int64_t(1)}, rules));
    EXPECT_FALSE(callBuiltin("NoSuchFunction", std::vector<Variant>{}, rules));
    // With plain values, iif still picks by its condition: false selects the third value, 2.
    const auto picked =
        callBuiltin("iif", std::vector<Variant>{false, std::int64_t(1), std::int64_t(2)}, rules);
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->get<std::int64_t>(), 2);
}

}  // namespace
