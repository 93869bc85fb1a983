#pragma once
// One syntax tree for memo expressions and for template scripts. Nodes are plain
// structs owned through unique_ptr; the layout may keep `const Expr*` as a key (for
// example to hold the running value of an aggregate) for as long as the tree lives.

#include "engine/core/variant.h"
#include "engine/script/variant_ops.h"

#include <memory>
#include <string>
#include <vector>

namespace pt::engine::script {

enum class ExprKind {
    Literal,         // value
    Identifier,      // name: a script variable, report variable, object, constant or
                     // a function called without parentheses
    DataField,       // dataset + field: <ds."field"> or ds."field"
    Variable,        // name: <Name> (a report variable or <Line#>-style system variable)
    SystemVariable,  // name: Page, Page#, TotalPages, TotalPages#, Line, Line#,
                     // CopyName#, Date, Time (canonical spelling)
    Unary,           // unaryOp, args[0]
    Binary,          // binaryOp or isIn, args[0], args[1]
    Call,            // [object.]name(args...); object null for a plain function
    Aggregate,       // name (upper case SUM AVG MIN MAX COUNT), args as written
    Member,          // object.name
    Index,           // object[args...]
    Set,             // [args...]; a range element is a Binary node with isRange
};

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

struct Expr {
    ExprKind kind = ExprKind::Literal;
    Variant value;        // Literal
    std::string name;     // Identifier, Variable, SystemVariable, Call, Aggregate, Member
    std::string dataset;  // DataField
    std::string field;    // DataField
    UnaryOp unaryOp = UnaryOp::Negate;
    BinaryOp binaryOp = BinaryOp::Add;
    bool isIn = false;            // Binary: left in right (right is a Set or a value)
    bool isRange = false;         // Binary inside a Set: args[0]..args[1]
    bool hadParentheses = false;  // Call/Identifier: written with "()"
    ExprPtr object;               // Member, Index, method Call
    std::vector<ExprPtr> args;    // operands, arguments, indices, set elements
    int line = 1;                 // where the node starts in its source text
    int column = 1;
};

// An aggregate call as the layout sees it: SUM/AVG/MIN/MAX(expression[, band[,
// flags]]) or COUNT(band[, flags]). flags: 1 counts rows of invisible bands, 2 keeps a
// running total (never reset).
enum class AggregateFunction { Sum, Avg, Min, Max, Count };
struct AggregateInfo {
    AggregateFunction function = AggregateFunction::Sum;
    const Expr* expression = nullptr;  // null for COUNT
    std::string band;                  // empty: the band the memo sits in
    int flags = 0;
};
AggregateInfo aggregateInfo(const Expr& aggregate);

// Every Aggregate node of a tree, outermost first (aggregates do not nest in practice).
void collectAggregates(const Expr& root, std::vector<const Expr*>& out);
// Every DataField node of a tree (to see which data sets an expression reads).
void collectDataFields(const Expr& root, std::vector<const Expr*>& out);

// ---- statements ----

enum class StmtKind {
    Empty,
    Expression,  // a procedure call or method call: expr
    Assign,      // target := expr
    Block,       // begin body end
    If,          // if condition then body[0] else elseBody
    Case,        // case condition of branches else elseBody
    For,         // for name := expr to/downto limit do body
    While,       // while condition do body; elseBody runs after each pass, also after
                 // continue (the step of a C for loop)
    Repeat,      // repeat body until condition
    With,        // with targets[] do body
    Exit,
    Break,
    Continue,
    Try,  // try body except/finally handler
};

struct Stmt;
using StmtPtr = std::unique_ptr<Stmt>;

struct CaseBranch {
    std::vector<ExprPtr> labels;  // values or ranges (Binary isRange)
    StmtPtr body;
};

struct Stmt {
    StmtKind kind = StmtKind::Empty;
    ExprPtr target;          // Assign target
    ExprPtr expr;            // Expression, Assign value, For start, Exit result
    ExprPtr condition;       // If, Case selector, While, Repeat
    ExprPtr limit;           // For
    std::string name;        // For loop variable
    bool downTo = false;     // For
    bool isFinally = false;  // Try
    // While and Repeat: the condition's truth counts the other way round (Do Until ...,
    // do ... while). Not an inverting operator: Not 1 is -2, still true.
    bool conditionInverted = false;
    std::vector<StmtPtr> body;      // Block, Repeat, Try, If-then (one), loops (one)
    std::vector<StmtPtr> elseBody;  // If else, Case else, Try handler
    std::vector<CaseBranch> branches;
    std::vector<ExprPtr> targets;  // With
    int line = 1;
    int column = 1;
};

struct VarDecl {
    std::string name;
    std::string typeName;      // as written; empty when untyped
    ExprPtr initialValue;      // "var x: Integer = 5;" or a const; may be null
    bool byReference = false;  // var parameter
};

struct Routine {
    std::string name;
    bool isFunction = false;
    std::vector<VarDecl> parameters;
    std::string resultType;
    std::vector<VarDecl> locals;
    std::vector<VarDecl> constants;
    std::vector<std::unique_ptr<Routine>> nested;
    StmtPtr body;  // a Block
    int line = 1;
};

struct Program {
    std::vector<VarDecl> globals;
    std::vector<VarDecl> constants;
    std::vector<std::unique_ptr<Routine>> routines;
    StmtPtr main;  // a Block; null when the script has no main block
};

}  // namespace pt::engine::script
