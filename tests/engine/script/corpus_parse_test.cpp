// Every expression and script of the real templates in the corpus must parse. Each
// failure is reported with its template, object and text.

#include "base/strings.h"
#include "engine/script/interpreter.h"
#include "engine/script/memo_expansion.h"
#include "engine/script/parser.h"
#include "engine/script/script_error.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <map>
#include <set>
#include <vector>
#include "support/missing_tool.h"

using namespace pt::engine;
using namespace pt::engine::script;
namespace fs = std::filesystem;

namespace {

// Returns the value of the first attribute whose name matches without regard to letter case, so
// "Text" also finds "text"; nullptr when no attribute matches.
const char* attribute(const pugi::xml_node& node, std::string_view name)
{
    for (const auto& a : node.attributes())
        if (pt::equalsIgnoreCase(a.name(), name))
            return a.value();
    return nullptr;
}

// Running counts for the summary line plus one message per failure; a failure does not stop the
// walk.
struct Tally {
    int memos = 0;
    int expressions = 0;
    int scripts = 0;
    std::vector<std::string> failures;
};

void checkMemo(const std::string& where, const pugi::xml_node& node, Tally& tally)
{
    // Memo text sits either in "Text" or in "Memo.Text"; the first one present wins.
    const char* text = attribute(node, "Text");
    if (!text)
        text = attribute(node, "Memo.Text");
    // Absent or empty text, or expressions switched off, means the memo is neither counted nor
    // compiled.
    if (!text || !*text)
        return;
    if (const char* allow = attribute(node, "AllowExpressions");
        allow && pt::equalsIgnoreCase(allow, "False"))
        return;
    const char* delimiters = attribute(node, "ExpressionDelimiters");
    ++tally.memos;
    try {
        // An absent or empty ExpressionDelimiters attribute falls back to "[,]", so a memo without
        // the attribute is still compiled with brackets.
        const CompiledMemo memo = compileMemo(text, delimiters && *delimiters ? delimiters : "[,]");
        tally.expressions += int(memo.expressionCount());
    } catch (const pt::Exception& e) {
        // The message names the object, then puts the memo text on an indented second line for the
        // report.
        tally.failures.push_back(where + " memo: " + e.what() + "\n    " + text);
    }
}

void checkExpression(const std::string& where, const char* kind, const char* text, Tally& tally)
{
    // An absent attribute and text of only blanks are both skipped without counting as an
    // expression.
    if (!text || pt::trimView(text).empty())
        return;
    ++tally.expressions;
    try {
        parseExpression(text);
    } catch (const pt::Exception& e) {
        tally.failures.push_back(where + " " + kind + ": " + e.what() + "\n    " + text);
    }
}

// Depth-first over the element children of node; each element's Condition, Filter and
// Highlight.Condition are checked whether present or not, since checkExpression returns at once on
// nullptr.
void walk(const std::string& file, const pugi::xml_node& node, Tally& tally)
{
    for (const auto& child : node.children()) {
        // Text, comment and other non-element nodes carry no attributes worth checking and are
        // skipped along with their children.
        if (child.type() != pugi::node_element)
            continue;
        const std::string cls = child.name();
        const char* name = attribute(child, "Name");
        const std::string where = file + " " + cls + " " + (name ? name : "");
        // Any class whose name contains "Memo" is treated as a memo.
        if (cls.find("Memo") != std::string::npos)
            checkMemo(where, child, tally);
        checkExpression(where, "Condition", attribute(child, "Condition"), tally);
        checkExpression(where, "Filter", attribute(child, "Filter"), tally);
        checkExpression(where, "Highlight.Condition", attribute(child, "Highlight.Condition"), tally);
        // A variable is an "item" directly under a "Variables" element; items whose Name begins
        // with a blank are skipped, and only the others have their Value parsed as an expression.
        if (pt::equalsIgnoreCase(cls, "item") && pt::equalsIgnoreCase(node.name(), "Variables") && name &&
            *name != ' ')
            checkExpression(where, "variable", attribute(child, "Value"), tally);
        // Only these three classes have an Expression attribute checked.
        if (cls == "TfrxBarCodeView" || cls == "TfrxBarcode2DView" || cls == "TfrxCheckBoxView")
            checkExpression(where, "Expression", attribute(child, "Expression"), tally);
        walk(file, child, tally);
    }
}

// Only the top level of the corpus directory is read, and only files whose extension is exactly
// ".fr3".
TEST(Corpus, EveryExpressionAndScriptParses)
{
    const fs::path corpus = PT_CORPUS_DIR;
    if (!fs::is_directory(corpus))
        PT_MISSING() << "no corpus at " << corpus;
    Tally tally;
    int templates = 0;
    std::vector<std::string> otherLanguages;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        if (entry.path().extension() != ".fr3")
            continue;
        pugi::xml_document doc;
        if (!doc.load_file(entry.path().c_str(), pugi::parse_default, pugi::encoding_utf8))
            continue;  // unreadable XML is the template reader's business
        // Only templates that loaded are counted, so the final check needs at least one readable
        // template.
        ++templates;
        const std::string file = entry.path().filename().string();
        const pugi::xml_node root = doc.document_element();
        walk(file, root, tally);
        const char* script = attribute(root, "ScriptText.Text");
        const char* language = attribute(root, "ScriptLanguage");
        if (!script || pt::trimView(script).empty())
            continue;
        // An absent ScriptLanguage is looked up as the empty name.
        const ScriptLanguage lang = scriptLanguageFromName(language ? language : "");
        // A script in a language no parser handles is listed in the output instead of being
        // counted or failed.
        if (lang == ScriptLanguage::Unknown) {
            otherLanguages.push_back(file + " (" + language + ")");
            continue;
        }
        ++tally.scripts;
        // Pascal and Basic have their own parsers; every other known language goes to the C-family
        // parser.
        try {
            if (lang == ScriptLanguage::Pascal)
                parseProgram(script);
            else if (lang == ScriptLanguage::Basic)
                parseBasicProgram(script);
            else
                parseCFamilyProgram(script);
        } catch (const pt::Exception& e) {
            tally.failures.push_back(file + " script: " + e.what());
        }
    }
    std::string report;
    for (const auto& f : tally.failures)
        report += f + "\n";
    // The summary is printed whether or not anything failed.
    std::cout << templates << " templates, " << tally.memos << " memos, " << tally.expressions
              << " expressions, " << tally.scripts << " scripts, " << tally.failures.size() << " failures\n";
    for (const auto& o : otherLanguages)
        std::cout << "script in a language we do not run: " << o << "\n";
    // The report joins every failure so they all show at once rather than only the first.
    EXPECT_TRUE(tally.failures.empty()) << report;
    EXPECT_GT(templates, 0);
}

}  // namespace

namespace {

// Answers every data field, system variable and aggregate with 1, knows the template's
// variables and object names; whatever else an expression names is undeclared.
class PermissiveContext : public EvalContext {
public:
    // The run's format settings, left at their defaults.
    FormatSettings settings;
    // Template variables by name, letter case ignored, each holding the raw Value text rather than
    // its evaluated result.
    std::map<std::string, Variant, pt::LessIgnoreCase> variables;
    // Names of every named non-variable node in the template, letter case ignored.
    std::set<std::string, pt::LessIgnoreCase> objects;

    const FormatSettings& formatSettings() const override { return settings; }
    // A fixed clock, so memos that show the current time give the same result on every run.
    DateTime now() const override { return DateTime{45886.4375}; }  // 2025-08-17 10:30
    // Both dataset and field are ignored: any reference resolves to 1.
    std::optional<Variant> dataField(std::string_view, std::string_view) override
    {
        return Variant(std::int64_t(1));
    }
    std::optional<Variant> systemVariable(std::string_view) override { return Variant(std::int64_t(1)); }
    std::optional<Variant> aggregateValue(const Expr&) override { return Variant(std::int64_t(1)); }
    std::optional<Variant> reportVariable(std::string_view name) override
    {
        const auto it = variables.find(name);
        return it == variables.end() ? std::nullopt : std::optional<Variant>(it->second);
    }
    bool isObject(std::string_view name) override { return objects.contains(name); }
    // Every property reads as 0, whatever the path.
    std::optional<Variant> getProperty(const ObjectPath&) override { return Variant(std::int64_t(0)); }
};

// Walks every node of the tree: a named "item" under "Variables" becomes a variable unless its
// Name starts with a blank, and any other named node becomes an object name.
void collectNames(const pugi::xml_node& node, PermissiveContext& context)
{
    for (const auto& child : node.children()) {
        if (const char* name = attribute(child, "Name")) {
            if (pt::equalsIgnoreCase(child.name(), "item") &&
                pt::equalsIgnoreCase(node.name(), "Variables")) {
                if (*name != ' ')
                    context.variables[name] =
                        std::string(attribute(child, "Value") ? attribute(child, "Value") : "");
            } else {
                // A repeated object name is kept once by the set.
                context.objects.insert(name);
            }
        }
        collectNames(child, context);
    }
}

// Unlike walk, this visits every node, but a non-element node has an empty name and so never
// passes the "Memo" test.
void expandMemos(const std::string& file, const pugi::xml_node& node, Interpreter& interpreter,
                 std::vector<std::string>& failures)
{
    for (const auto& child : node.children()) {
        const std::string cls = child.name();
        const char* text = attribute(child, "Text");
        if (!text)
            text = attribute(child, "Memo.Text");
        const char* allow = attribute(child, "AllowExpressions");
        // The same memo selection as checkMemo: a class name containing "Memo", non-empty text,
        // and expressions not switched off.
        if (cls.find("Memo") != std::string::npos && text && *text &&
            !(allow && pt::equalsIgnoreCase(allow, "False"))) {
            try {
                // Compiled with compileMemo's default delimiters, then expanded against the
                // interpreter that holds the template's script.
                expandMemo(compileMemo(text), {}, interpreter);
            } catch (const ExpressionError& e) {
                // Listed before the general pt::Exception clause so its messages can be filtered
                // here instead of being reported by that clause.
                const std::string message = e.what();
                // Variables the template expects its application to add are not ours to know.
                if (message.find("Undeclared identifier") == std::string::npos &&
                    message.find("Unknown variable") == std::string::npos)
                    failures.push_back(file + " " + cls + ": " + message + "\n    " + text);
            } catch (const pt::Exception& e) {
                // Any other error is recorded with its line.
                failures.push_back(file + " " + cls + ": " + e.line() + "\n    " + text);
            }
        }
        expandMemos(file, child, interpreter, failures);
    }
}

TEST(Corpus, EveryMemoEvaluates)
{
    const fs::path corpus = PT_CORPUS_DIR;
    if (!fs::is_directory(corpus))
        PT_MISSING() << "no corpus at " << corpus;
    std::vector<std::string> failures;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        if (entry.path().extension() != ".fr3")
            continue;
        pugi::xml_document doc;
        if (!doc.load_file(entry.path().c_str(), pugi::parse_default, pugi::encoding_utf8))
            continue;
        // A new context and interpreter per template, so one template's variables, objects and
        // script never reach another.
        PermissiveContext context;
        // Names are collected before the interpreter is built, so variables and objects are known
        // from the first memo on.
        collectNames(doc.document_element(), context);
        Interpreter interpreter(context);
        const pugi::xml_node root = doc.document_element();
        const char* script = attribute(root, "ScriptText.Text");
        const char* language = attribute(root, "ScriptLanguage");
        // A script that fails to load is recorded, but the memos are still expanded without it.
        if (script) {
            try {
                interpreter.loadScript(script, language ? language : "");
            } catch (const pt::Exception& e) {
                failures.push_back(entry.path().filename().string() + " script: " + e.line());
            }
        }
        expandMemos(entry.path().filename().string(), root, interpreter, failures);
    }
    std::string report;
    for (const auto& f : failures)
        report += f + "\n";
    EXPECT_TRUE(failures.empty()) << report;
}

}  // namespace
