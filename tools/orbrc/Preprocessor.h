// Reads a resource script into tokens: comments, #include, #define (object-like), #undef, #if/#ifdef/
// #ifndef/#elif/#else/#endif, #pragma code_page(N) and #error, with macros expanded.
//
// Script text is UTF-8 unless a "#pragma code_page(1252)" or "(932)" says otherwise; the pragma holds
// to the end of the file that contains it (an #include starts again at UTF-8).
#pragma once

#include "tools/orbrc/Token.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace orbrc {

class Preprocessor : public TokenStream {
public:
    Preprocessor(std::vector<std::string> includeDirectories, std::map<std::string, std::string> defines);
    ~Preprocessor() override;

    void Open(const std::string& path); // throws CompileError when it cannot be read
    Token Next() override;              // the next token; Kind::End at the end of the script
    const Token& Peek() override;

    // Every file read so far (the script and its includes), for the dependency file.
    const std::set<std::string>& FilesRead() const { return filesRead_; }
    // A file named by the script: relative to the naming file's directory, then the include directories.
    std::string FindFile(const std::string& name, const SourcePlace& from, bool quoted = true) const;
    void NoteDependency(const std::string& path) { filesRead_.insert(path); }

private:
    struct Source;
    struct Macro {
        std::string body;
        bool functionLike = false;
    };

    Token ReadToken(); // raw, with directives handled
    bool ScanToken(Source& source, Token& token);
    void Directive(Source& source, const std::string& line, const SourcePlace& place);
    bool Evaluate(const std::string& expression, const SourcePlace& place);
    bool Active() const;

    std::vector<std::string> includeDirectories_;
    std::map<std::string, Macro> macros_;
    std::vector<std::unique_ptr<Source>> sources_;
    std::vector<Token> pending_; // expansions, in reverse order
    std::vector<Token> lookahead_;
    std::set<std::string> filesRead_;
};

} // namespace orbrc
