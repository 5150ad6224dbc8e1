// Integer expressions of resource scripts: numbers, named constants, ( ), unary - ~ !, and the binary
// operators * / % + - << >> & ^ | with C's precedence (and == != < > <= >= && || for #if lines).
#pragma once

#include "tools/orbrc/Token.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace orbrc {

// The value of a named constant, or nullopt when the name is unknown.
using ConstantLookup = std::function<std::optional<std::int64_t>(const std::string& name)>;

struct ExpressionValue {
    std::int64_t value = 0;
    bool isLong = false; // an L-suffixed number took part
};

// Reads one expression; `lowestOperator` stops at operators binding less tightly ("|" for style terms
// is read by the caller). Throws CompileError naming the token where it fails.
ExpressionValue ReadExpression(TokenStream& tokens, const ConstantLookup& constants,
                               int lowestPrecedence = 0);

// The precedence of the binary operator `text` (higher binds tighter), 0 when it is none.
int BinaryPrecedence(const std::string& text);

} // namespace orbrc
