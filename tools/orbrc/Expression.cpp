// Evaluates the integer expressions of resource scripts and #if lines.
#include "tools/orbrc/Expression.h"

namespace orbrc {

namespace {

// Evaluates integer expressions while reading them, without building a tree. ReadExpression takes
// an operand from ReadPrimary, then folds in each following operator through Apply as long as it
// binds tightly enough; ReadPrimary calls back into it for parentheses. Errors leave as a
// CompileError carrying the place of the token concerned.
[[noreturn]] void Fail(const Token& token, const std::string& message) {
    throw CompileError{token.place, message};
}

ExpressionValue ReadPrimary(TokenStream& tokens, const ConstantLookup& constants) {
    Token token = tokens.Next();
    if (token.kind == Token::Kind::Number)
        return {token.value, token.isLong};
    if (token.kind == Token::Kind::Identifier) {
        if (auto value = constants(token.text))
            return {*value, false};
        Fail(token, "undefined symbol " + token.text);
    }
    if (token.IsPunct("(")) {
        // The default lowest precedence admits every binary operator inside the parentheses, and
        // reading stops at the ")" because that is not one.
        ExpressionValue inner = ReadExpression(tokens, constants);
        Token close = tokens.Next();
        if (!close.IsPunct(")"))
            Fail(close, "expected ')'");
        return inner;
    }
    if (token.IsPunct("-") || token.IsPunct("~") || token.IsPunct("!") || token.IsPunct("+")) {
        // The operand is a primary, not a full expression, so a sign binds tighter than any binary
        // operator: -2 + 3 gives 1.
        ExpressionValue operand = ReadPrimary(tokens, constants);
        if (token.text == "-")
            operand.value = -operand.value;
        else if (token.text == "~")
            operand.value = ~operand.value;
        else if (token.text == "!")
            operand.value = !operand.value;
        return operand;
    }
    if (token.kind == Token::Kind::End)
        Fail(token, "expected a number, found the end of the script");
    Fail(token, "expected a number, found '" + token.text + "'");
}

std::int64_t Apply(const Token& op, std::int64_t a, std::int64_t b) {
    const std::string& o = op.text;
    if ((o == "/" || o == "%") && b == 0)
        Fail(op, "division by zero");
    // Multiplying as unsigned makes overflow wrap, where signed overflow would be undefined; + and
    // - do the same.
    if (o == "*")
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
    if (o == "/")
        return a / b;
    if (o == "%")
        return a % b;
    if (o == "+")
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
    if (o == "-")
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
    // C++ leaves shifts by a negative count or by 64 and more undefined, so these give 0.
    if (o == "<<")
        return b < 0 || b > 63 ? 0 : static_cast<std::int64_t>(static_cast<std::uint64_t>(a) << b);
    if (o == ">>")
        return b < 0 || b > 63 ? 0 : a >> b;
    if (o == "&")
        return a & b;
    if (o == "^")
        return a ^ b;
    if (o == "|")
        return a | b;
    if (o == "==")
        return a == b;
    if (o == "!=")
        return a != b;
    if (o == "<")
        return a < b;
    if (o == ">")
        return a > b;
    if (o == "<=")
        return a <= b;
    if (o == ">=")
        return a >= b;
    if (o == "&&")
        return a && b;
    // Only "||" is left here, as operators come from the table in BinaryPrecedence; one added
    // there needs its own branch above.
    return a || b;
}

} // namespace

int BinaryPrecedence(const std::string& text) {
    static const std::pair<const char*, int> table[] = {
        {"||", 1}, {"&&", 2}, {"|", 3},  {"^", 4},  {"&", 5}, {"==", 6}, {"!=", 6}, {"<", 7},  {">", 7},
        {"<=", 7}, {">=", 7}, {"<<", 8}, {">>", 8}, {"+", 9}, {"-", 9},  {"*", 10}, {"/", 10}, {"%", 10},
    };
    for (const auto& [op, precedence] : table)
        if (text == op)
            return precedence;
    return 0;
}

// In 10 - 4 - 3 the first right side is read with a lowest precedence of 10, so it stops at the
// second minus, and the loop computes 6 and then 3. In 1 + 2 * 3 the tighter * is taken into the
// right side first, which gives 7.
ExpressionValue ReadExpression(TokenStream& tokens, const ConstantLookup& constants, int lowestPrecedence) {
    ExpressionValue left = ReadPrimary(tokens, constants);
    while (true) {
        // Peeking leaves a token that ends the expression in the stream for the caller.
        const Token& next = tokens.Peek();
        int precedence = next.kind == Token::Kind::Punct ? BinaryPrecedence(next.text) : 0;
        // The separate test for 0 is needed because the default lowest precedence is also 0.
        if (precedence == 0 || precedence < lowestPrecedence)
            return left;
        Token op = tokens.Next();
        ExpressionValue right = ReadExpression(tokens, constants, precedence + 1);
        left.value = Apply(op, left.value, right.value);
        left.isLong = left.isLong || right.isLong;
    }
}

} // namespace orbrc
