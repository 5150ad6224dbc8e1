// The resource-script preprocessor: tokens, includes, macros, conditionals and code-page pragmas.
#include "tools/orbrc/Preprocessor.h"

#include "tools/orbrc/Expression.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace orbrc {

namespace fs = std::filesystem;

namespace {

// Longest chain of macros expanding into macros before we call it a loop.
constexpr int kDeepestExpansion = 32;

bool IsIdentifierStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

// The cast to unsigned char is needed because the <cctype> functions are undefined for negative
// values, which bytes from 0x80 up become where char is signed.
bool IsIdentifierChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Serves tokens already held in memory, so that ReadExpression can read an #if line through the
// same interface as the script. Past the last token both methods keep returning end_, whose place
// lets an error about a cut-off expression still name the line.
class ListStream : public TokenStream {
public:
    explicit ListStream(std::vector<Token> tokens, SourcePlace end) : tokens_(std::move(tokens)) {
        end_.place = std::move(end);
    }
    const Token& Peek() override { return next_ < tokens_.size() ? tokens_[next_] : end_; }
    Token Next() override { return next_ < tokens_.size() ? tokens_[next_++] : end_; }

private:
    std::vector<Token> tokens_;
    std::size_t next_ = 0;
    Token end_;
};

} // namespace

// Upper-cases only the token's side, so word must be given in upper case. A quoted string does not
// match, which lets a script use "LANGUAGE" in quotes as a resource name.
bool Token::IsKeyword(std::string_view word) const {
    if (kind != Kind::Identifier || text.size() != word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != word[i])
            return false;
    return true;
}

// One text being scanned and the position in it: a file on the sources_ stack, or a temporary that
// Evaluate and Next build around a directive line or a macro body. Files are held by unique_ptr,
// so a Source& stays valid when an #include makes the sources_ vector grow.
struct Preprocessor::Source {
    struct Condition {
        bool active;      // this branch is read
        bool anyTaken;    // a branch of this #if was taken
        bool outerActive; // the text around the #if is read
    };

    std::string path;
    std::string text;
    std::size_t pos = 0;
    int line = 1;
    // Set by a newline outside a block comment and cleared by the next token; a '#' counts as a
    // directive only while this is true. The temporaries start with false, so a macro body cannot
    // begin a directive.
    bool atLineStart = true;
    unsigned codePage = 65001;
    std::vector<Condition> conditions;

    SourcePlace Place() const { return {path, line}; }
};

// Predefined macros are object-like whatever their text, and are entered before a file is opened,
// so the script's first #ifdef sees them. Bodies stay unscanned text; a malformed one is noticed
// only when the macro is used.
Preprocessor::Preprocessor(std::vector<std::string> includeDirectories,
                           std::map<std::string, std::string> defines)
    : includeDirectories_(std::move(includeDirectories)) {
    for (auto& [name, body] : defines)
        macros_[name] = Macro{body, false};
}

Preprocessor::~Preprocessor() = default;

// Pushes the file on top of the stack, so the next ReadToken reads from it and returns to the file
// below once it ends. The push comes after the read, so a failure leaves the stack as it was.
void Preprocessor::Open(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw CompileError{{path, 0}, "cannot read the file"};
    std::stringstream text;
    text << in.rdbuf();
    auto source = std::make_unique<Source>();
    source->path = path;
    source->text = text.str();
    if (source->text.starts_with("\xEF\xBB\xBF"))
        source->pos = 3;
    sources_.push_back(std::move(source));
    filesRead_.insert(path);
}

// Tries the candidates in order and returns the first that is a regular file: for a quoted name
// the directory of the file that names it, then the include directories. An absolute path is
// returned without checking that it exists. Backslashes become slashes first, so "res\main.ico" is
// also found where only '/' separates directories.
std::string Preprocessor::FindFile(const std::string& name, const SourcePlace& from, bool quoted) const {
    std::string native = name;
    for (char& c : native)
        if (c == '\\')
            c = '/';
    if (fs::path(native).is_absolute())
        return native;
    std::vector<fs::path> candidates;
    if (quoted)
        candidates.push_back(fs::path(from.file).parent_path() / native);
    for (const std::string& directory : includeDirectories_)
        candidates.push_back(fs::path(directory) / native);
    for (const fs::path& candidate : candidates) {
        std::error_code error;
        if (fs::is_regular_file(candidate, error))
            return candidate.lexically_normal().string();
    }
    throw CompileError{from, "cannot find file \"" + name + "\""};
}

// Looking at the innermost level is enough, because Directive makes a level active only when the
// text around it is. A file starts with no levels and counts as active, since an #include is only
// followed in text that is read.
bool Preprocessor::Active() const {
    const auto& conditions = sources_.back()->conditions;
    return conditions.empty() || conditions.back().active;
}

// Reads one token of the source's text; false at its end. Directives are left to the caller: a '#'
// at the start of a line comes back as the punctuation "#".
bool Preprocessor::ScanToken(Source& source, Token& token) {
    const std::string& text = source.text;
    std::size_t& pos = source.pos;
    while (pos < text.size()) {
        char c = text[pos];
        if (c == '\n') {
            ++source.line;
            source.atLineStart = true;
            ++pos;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++pos;
        } else if (c == '/' && pos + 1 < text.size() && text[pos + 1] == '/') {
            while (pos < text.size() && text[pos] != '\n')
                ++pos;
        } else if (c == '/' && pos + 1 < text.size() && text[pos + 1] == '*') {
            SourcePlace start = source.Place();
            pos += 2;
            while (pos + 1 < text.size() && !(text[pos] == '*' && text[pos + 1] == '/')) {
                if (text[pos] == '\n')
                    ++source.line;
                ++pos;
            }
            if (pos + 1 >= text.size())
                throw CompileError{start, "comment is not closed"};
            pos += 2;
        } else {
            break;
        }
    }
    if (pos >= text.size())
        return false;

    token = Token{};
    token.place = source.Place();
    token.codePage = source.codePage;
    // The flag is read before it is cleared, so only the first token of a line can be a
    // directive's '#'.
    bool lineStart = source.atLineStart;
    source.atLineStart = false;
    char c = text[pos];

    if (c == '#' && lineStart) {
        token.kind = Token::Kind::Punct;
        token.text = "#";
        ++pos;
        return true;
    }
    bool wide = (c == 'L' || c == 'l') && pos + 1 < text.size() && text[pos + 1] == '"';
    if (c == '"' || wide) {
        token.kind = Token::Kind::String;
        token.isWide = wide;
        pos += wide ? 2 : 1;
        while (true) {
            if (pos >= text.size() || text[pos] == '\n')
                throw CompileError{token.place, "string is not closed"};
            char s = text[pos++];
            if (s == '"') {
                if (pos < text.size() && text[pos] == '"') { // "" stands for one quote
                    token.text += '"';
                    ++pos;
                    continue;
                }
                break;
            }
            if (s != '\\' || pos >= text.size()) {
                token.text += s;
                continue;
            }
            char e = text[pos++];
            switch (e) {
            case 'n':
                token.text += '\n';
                break;
            case 'r':
                token.text += '\r';
                break;
            case 't':
                token.text += '\t';
                break;
            case 'a':
                token.text += '\a';
                break;
            case '0':
                token.text += '\0';
                break;
            case '\\':
                token.text += '\\';
                break;
            case '"':
                token.text += '"';
                break;
            // Takes at most two digits, so \x41B gives 'A' followed by 'B'.
            case 'x': {
                unsigned value = 0;
                int digits = 0;
                while (pos < text.size() && digits < 2 &&
                       std::isxdigit(static_cast<unsigned char>(text[pos]))) {
                    value =
                        value * 16 + static_cast<unsigned>(std::stoi(std::string(1, text[pos]), nullptr, 16));
                    ++pos;
                    ++digits;
                }
                if (digits == 0)
                    throw CompileError{token.place, "\\x without hexadecimal digits"};
                token.text += static_cast<char>(value);
                break;
            }
            // An unknown escape keeps its backslash, which lets "res\main.ico" through as a path
            // for FindFile to convert.
            default:
                token.text += '\\';
                token.text += e;
                break;
            }
        }
        return true;
    }
    if (IsIdentifierStart(c)) {
        std::size_t start = pos;
        while (pos < text.size() && IsIdentifierChar(text[pos]))
            ++pos;
        token.kind = Token::Kind::Identifier;
        token.text = text.substr(start, pos - start);
        return true;
    }
    if (std::isdigit(static_cast<unsigned char>(c))) {
        std::size_t start = pos;
        int base = 10;
        if (c == '0' && pos + 1 < text.size() && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
            base = 16;
            pos += 2;
        }
        // A leading zero alone does not mean octal, so 010 is ten. The 64-bit accumulator is
        // checked after each digit, so it cannot overflow before the 32-bit limit is noticed.
        std::uint64_t value = 0;
        std::size_t digitsStart = pos;
        while (pos < text.size() && std::isxdigit(static_cast<unsigned char>(text[pos])) &&
               (base == 16 || std::isdigit(static_cast<unsigned char>(text[pos])))) {
            value = value * static_cast<unsigned>(base) +
                    static_cast<unsigned>(std::stoi(std::string(1, text[pos]), nullptr, 16));
            if (value > 0xFFFFFFFFull)
                throw CompileError{token.place, "number is larger than 32 bits"};
            ++pos;
        }
        if (pos == digitsStart)
            throw CompileError{token.place, "malformed number"};
        while (pos < text.size() &&
               (text[pos] == 'L' || text[pos] == 'l' || text[pos] == 'U' || text[pos] == 'u')) {
            if (text[pos] == 'L' || text[pos] == 'l')
                token.isLong = true;
            ++pos;
        }
        // A letter or digit glued to the number is an error, not a second token: 12ab is refused
        // and the message quotes 12a.
        if (pos < text.size() && IsIdentifierChar(text[pos]))
            throw CompileError{token.place, "malformed number " + text.substr(start, pos - start + 1)};
        token.kind = Token::Kind::Number;
        token.value = static_cast<std::uint32_t>(value);
        token.text = text.substr(start, pos - start);
        return true;
    }
    // Pairs are tried before single characters, or "<<" would come out as two "<" tokens. At the
    // very end of the text compare sees a single character, which equals none of them.
    static const char* const twoCharacter[] = {"<<", ">>", "<=", ">=", "==", "!=", "&&", "||"};
    for (const char* op : twoCharacter) {
        if (text.compare(pos, 2, op) == 0) {
            token.kind = Token::Kind::Punct;
            token.text = op;
            pos += 2;
            return true;
        }
    }
    if (std::string_view(",|+-*/%&^~!()<>{}=").find(c) != std::string_view::npos) {
        token.kind = Token::Kind::Punct;
        token.text = std::string(1, c);
        ++pos;
        return true;
    }
    throw CompileError{token.place, std::string("unexpected character '") + c + "'"};
}

// Returns the next token in active text, before macro expansion, carrying out directives and
// leaving finished files on the way. The bottom file stays on the stack, so further calls keep
// returning End.
Token Preprocessor::ReadToken() {
    while (!sources_.empty()) {
        Source& source = *sources_.back();
        Token token;
        if (!ScanToken(source, token)) {
            // Conditions belong to one file, so an #if must be closed in the file that opened it.
            if (!source.conditions.empty())
                throw CompileError{source.Place(), "#if without #endif"};
            if (sources_.size() == 1) {
                Token end;
                end.place = source.Place();
                return end;
            }
            // Popping destroys the Source that source refers to, so the loop must start afresh.
            // The including file goes on after its #include line, with its own line number, code
            // page and conditions.
            sources_.pop_back();
            continue;
        }
        if (token.IsPunct("#")) {
            // The directive is the rest of the line, with backslash-newline joining lines.
            std::string line;
            // The newline itself stays in the text for ScanToken, which counts it and sets
            // atLineStart; consuming it here would hide a directive on the following line.
            while (source.pos < source.text.size() && source.text[source.pos] != '\n') {
                if (source.text[source.pos] == '\\' && source.pos + 1 < source.text.size() &&
                    (source.text[source.pos + 1] == '\n' ||
                     source.text.compare(source.pos + 1, 2, "\r\n") == 0)) {
                    source.pos += source.text[source.pos + 1] == '\n' ? 2 : 3;
                    ++source.line;
                    continue;
                }
                line += source.text[source.pos++];
            }
            Directive(source, line, token.place);
            continue;
        }
        // Skipped text is still split into tokens, because that is how the #elif, #else or #endif
        // that ends it is found.
        if (!Active())
            continue;
        return token;
    }
    return Token{};
}

// Carries out one directive, given the text after '#'. The conditionals come first and run even in
// skipped text, since nested #if and #endif must stay paired; everything else waits for the
// Active() check.
void Preprocessor::Directive(Source& source, const std::string& line, const SourcePlace& place) {
    std::size_t start = line.find_first_not_of(" \t");
    std::size_t end =
        start == std::string::npos ? start : line.find_first_not_of("abcdefghijklmnopqrstuvwxyz_", start);
    std::string name = start == std::string::npos ? "" : line.substr(start, end - start);
    std::string rest = end == std::string::npos ? "" : line.substr(end);
    auto trim = [](std::string text) {
        // A // comment on the directive line ends it.
        if (std::size_t comment = text.find("//"); comment != std::string::npos)
            text.erase(comment);
        std::size_t first = text.find_first_not_of(" \t\r");
        std::size_t last = text.find_last_not_of(" \t\r");
        return first == std::string::npos ? std::string{} : text.substr(first, last - first + 1);
    };
    rest = trim(rest);
    auto& conditions = source.conditions;

    if (name == "if" || name == "ifdef" || name == "ifndef") {
        bool outer = Active();
        bool value = false;
        if (outer) {
            if (name == "if")
                value = Evaluate(rest, place);
            else
                value = (macros_.count(rest) != 0) == (name == "ifdef");
        }
        // In skipped text the expression is not evaluated, and outerActive keeps the later
        // branches of this #if closed too.
        conditions.push_back({outer && value, value, outer});
        return;
    }
    if (name == "elif" || name == "else") {
        if (conditions.empty())
            throw CompileError{place, "#" + name + " without #if"};
        auto& top = conditions.back();
        // The order of the tests means an #elif expression is evaluated only if it can decide
        // something. For #if 0, #elif 1, #else: the #elif sets active and anyTaken, then the #else
        // finds anyTaken set and stays closed.
        bool take = top.outerActive && !top.anyTaken && (name == "else" || Evaluate(rest, place));
        top.active = take;
        top.anyTaken = top.anyTaken || take;
        return;
    }
    if (name == "endif") {
        if (conditions.empty())
            throw CompileError{place, "#endif without #if"};
        conditions.pop_back();
        return;
    }
    if (!Active())
        return;
    if (name == "define") {
        std::size_t nameEnd = 0;
        while (nameEnd < rest.size() && IsIdentifierChar(rest[nameEnd]))
            ++nameEnd;
        if (nameEnd == 0 || !IsIdentifierStart(rest[0]))
            throw CompileError{place, "#define without a name"};
        Macro macro;
        // Only a '(' that touches the name makes a macro function-like: "F(x) x" does, while "F
        // (1)" defines F as "(1)". #ifdef sees both kinds, but Next refuses to expand the first.
        macro.functionLike = nameEnd < rest.size() && rest[nameEnd] == '(';
        macro.body = trim(rest.substr(nameEnd));
        macros_[rest.substr(0, nameEnd)] = macro;
    } else if (name == "undef") {
        macros_.erase(rest);
    } else if (name == "include") {
        bool quoted = rest.size() >= 2 && rest.front() == '"' && rest.back() == '"';
        bool angled = rest.size() >= 2 && rest.front() == '<' && rest.back() == '>';
        if (!quoted && !angled)
            throw CompileError{place, "#include needs \"file\" or <file>"};
        Open(FindFile(rest.substr(1, rest.size() - 2), place, quoted));
    } else if (name == "pragma") {
        if (rest.starts_with("code_page")) {
            std::size_t open = rest.find('(');
            std::size_t close = rest.find(')');
            std::string value = open != std::string::npos && close > open
                                    ? trim(rest.substr(open + 1, close - open - 1))
                                    : "";
            // Applies to tokens scanned from here on, since ScanToken stamps each one with the
            // page; the conversion to UTF-16 happens later, in the compiler.
            if (value == "1252" || value == "932" || value == "65001")
                source.codePage = static_cast<unsigned>(std::stoul(value));
            else
                throw CompileError{place, "code page must be 1252, 932 or 65001: " + rest};
        }
        // Other pragmas (once ...) change nothing here.
    } else if (name == "error") {
        throw CompileError{place, "#error " + rest};
    } else {
        throw CompileError{place, "unknown directive #" + name};
    }
}

// Splits the expression into tokens, replaces defined, expands macros and hands the result to
// ReadExpression as a ListStream. With VER defined as 3, "defined(VER) && VER > 2" becomes 1 && 3
// > 2, which is true.
bool Preprocessor::Evaluate(const std::string& expression, const SourcePlace& place) {
    // Tokens of the line: defined(X) and defined X become 0 or 1, macros expand, other names are 0.
    Source line;
    line.path = place.file;
    line.line = place.line;
    line.text = expression;
    line.atLineStart = false;
    std::vector<Token> raw;
    Token token;
    while (ScanToken(line, token))
        raw.push_back(token);
    std::vector<Token> tokens;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // This must come before expansion, which would otherwise replace X in defined(X) by its
        // body and leave no name to look up.
        if (raw[i].kind == Token::Kind::Identifier && raw[i].text == "defined") {
            bool parenthesised = i + 1 < raw.size() && raw[i + 1].IsPunct("(");
            std::size_t nameAt = parenthesised ? i + 2 : i + 1;
            if (nameAt >= raw.size() || raw[nameAt].kind != Token::Kind::Identifier)
                throw CompileError{place, "defined needs a name"};
            Token value = raw[i];
            value.kind = Token::Kind::Number;
            value.value = macros_.count(raw[nameAt].text) ? 1 : 0;
            tokens.push_back(value);
            i = parenthesised ? nameAt + 1 : nameAt;
            continue;
        }
        tokens.push_back(raw[i]);
    }
    // Expand macros in the line (their bodies are scanned the same way).
    std::vector<Token> expanded;
    // Works depth-first, so a body's tokens land in expanded exactly where the name stood. depth
    // counts nesting, not macros used, so a long list of names is no loop.
    std::function<void(const Token&, int)> expand = [&](const Token& t, int depth) {
        auto macro = t.kind == Token::Kind::Identifier ? macros_.find(t.text) : macros_.end();
        // Function-like macros are left as plain names, which the lookup given to ReadExpression
        // turns into 0.
        if (macro == macros_.end() || macro->second.functionLike) {
            expanded.push_back(t);
            return;
        }
        if (depth > kDeepestExpansion)
            throw CompileError{place, "macro " + t.text + " expands into itself"};
        Source body;
        body.path = place.file;
        body.line = place.line;
        body.text = macro->second.body;
        body.atLineStart = false;
        Token inner;
        while (ScanToken(body, inner))
            expand(inner, depth + 1);
    };
    for (const Token& t : tokens)
        expand(t, 0);
    ListStream stream(std::move(expanded), place);
    ExpressionValue value =
        ReadExpression(stream, [](const std::string&) { return std::optional<std::int64_t>(0); });
    if (stream.Peek().kind != Token::Kind::End)
        throw CompileError{place, "unexpected '" + stream.Peek().text + "' in #if"};
    return value.value != 0;
}

// Holds one token at most. The reference is dead after the next call of Next(), so callers copy
// the token if they need it longer. Peeking may already carry out directives and open files.
const Token& Preprocessor::Peek() {
    if (lookahead_.empty())
        lookahead_.push_back(Next());
    return lookahead_.back();
}

// Expands macros by replacement: a name's body is scanned, its tokens go to pending_, and the loop
// reads on from there, so names inside the body are expanded in turn. An empty body adds nothing,
// and the name simply vanishes.
Token Preprocessor::Next() {
    if (!lookahead_.empty()) {
        Token token = std::move(lookahead_.back());
        lookahead_.pop_back();
        return token;
    }
    while (true) {
        Token token;
        if (!pending_.empty()) {
            token = std::move(pending_.back());
            pending_.pop_back();
        } else {
            token = ReadToken();
        }
        auto macro = token.kind == Token::Kind::Identifier ? macros_.find(token.text) : macros_.end();
        if (macro == macros_.end())
            return token;
        if (macro->second.functionLike)
            throw CompileError{token.place,
                               "macro " + token.text + " takes arguments, which scripts cannot use"};
        // Each token carries the depth of the expansion that made it. With "#define A A" the depth
        // rises by one per turn until it reaches 32 and this throws.
        if (token.expansionDepth >= kDeepestExpansion)
            throw CompileError{token.place, "macro " + token.text + " expands into itself"};
        // The body's tokens take the place of the name where it was used.
        Source body;
        body.path = token.place.file;
        body.line = token.place.line;
        body.text = macro->second.body;
        body.atLineStart = false;
        // Strings in the body are decoded with the code page in force where the macro is used.
        body.codePage = token.codePage;
        std::vector<Token> replacement;
        Token inner;
        while (ScanToken(body, inner)) {
            inner.place = token.place;
            inner.expansionDepth = token.expansionDepth + 1;
            replacement.push_back(inner);
        }
        // Pushed last to first because pending_ is read from its back: for the body "1 | 2" the
        // order is 2, |, 1, and 1 comes out first.
        for (auto it = replacement.rbegin(); it != replacement.rend(); ++it)
            pending_.push_back(*it);
    }
}

} // namespace orbrc
