#pragma once
// Errors of expressions and scripts. The layout turns them into preparation error
// lines; the `what()` text is the line's message.

#include "base/errors.h"

#include <string>

namespace pt::engine::script {

// Text that does not parse, with the 1-based line and column where parsing stopped.
class SyntaxError : public pt::Exception {
public:
    SyntaxError(const std::string& message, int line, int column);
    const char* className() const noexcept override { return "ESyntaxError"; }
    int sourceLine() const { return line_; }
    int sourceColumn() const { return column_; }

private:
    int line_;
    int column_;
};

// A fault while evaluating: unknown name, wrong argument count, type mismatch.
class ExpressionError : public pt::Exception {
public:
    using pt::Exception::Exception;
    const char* className() const noexcept override { return "EExpressionError"; }
};

// Integer or float division by zero; IgnoreDevByZero decides whether it is an error.
class DivisionByZero : public ExpressionError {
public:
    using ExpressionError::ExpressionError;
    const char* className() const noexcept override { return "EZeroDivide"; }
};

}  // namespace pt::engine::script
