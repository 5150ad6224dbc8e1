// One token of a resource script after preprocessing.
#pragma once

#include "tools/orbrc/CompileError.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace orbrc {

struct Token {
    enum class Kind { End, Identifier, Number, String, Punct };

    Kind kind = Kind::End;
    std::string text;          // identifier, punctuation, or the string's bytes with escapes applied
    std::uint32_t value = 0;   // numbers
    bool isLong = false;       // a number with an L suffix (a 32-bit item in data)
    bool isWide = false;       // an L"..." string
    unsigned codePage = 65001; // the encoding of the script text the string came from
    SourcePlace place;
    int expansionDepth = 0; // how many macro expansions produced it

    bool Is(Kind k, std::string_view t) const { return kind == k && text == t; }
    bool IsPunct(std::string_view t) const { return Is(Kind::Punct, t); }
    // Keywords are matched without case, as rc does.
    bool IsKeyword(std::string_view word) const;
};

} // namespace orbrc

namespace orbrc {

// Where tokens come from: the preprocessed script, or a list (for #if lines).
class TokenStream {
public:
    virtual ~TokenStream() = default;
    virtual const Token& Peek() = 0;
    virtual Token Next() = 0;
};

} // namespace orbrc
