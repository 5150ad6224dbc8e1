// Case-blind comparison and wildcard matching of code page text, double-byte characters kept whole.
#include "host/base/NoCase.h"

#include "host/base/CodePage.h"

#include <vector>

namespace host {

namespace {

// The length of the character at text[i]: two bytes for a double-byte character of code page 932.
size_t CharacterLength(std::string_view text, size_t i, bool dbcs) {
    return dbcs && i + 1 < text.size() && IsDBCSLeadByteEx(932, static_cast<BYTE>(text[i])) ? 2 : 1;
}

// The characters of text: one byte each, two for a double-byte character of the system code page.
std::vector<std::string_view> Characters(std::string_view text) {
    bool dbcs = GetACP() == 932;
    std::vector<std::string_view> characters;
    characters.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        size_t length = CharacterLength(text, i, dbcs);
        characters.push_back(text.substr(i, length));
        i += length;
    }
    return characters;
}

unsigned char Upper(char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte >= 'a' && byte <= 'z' ? static_cast<unsigned char>(byte - 'a' + 'A') : byte;
}

int CompareCharacter(std::string_view a, std::string_view b) {
    if (a.size() == 1 && b.size() == 1)
        return static_cast<int>(Upper(a[0])) - static_cast<int>(Upper(b[0]));
    return a.compare(b);
}

} // namespace

bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

int CompareNoCase(std::string_view a, std::string_view b) {
    // Walked in place: profile reads compare every section and key name they pass.
    bool dbcs = GetACP() == 932;
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        size_t left = CharacterLength(a, i, dbcs), right = CharacterLength(b, j, dbcs);
        if (int order = CompareCharacter(a.substr(i, left), b.substr(j, right)); order != 0)
            return order;
        i += left;
        j += right;
    }
    return i < a.size() ? 1 : (j < b.size() ? -1 : 0);
}

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
    if (pattern == "*.*")
        pattern = "*";
    auto want = Characters(pattern);
    auto have = Characters(name);
    // Greedy match with one back-tracking point: the last star seen.
    size_t p = 0, n = 0, starP = want.size(), starN = 0;
    while (n < have.size()) {
        if (p < want.size() && want[p] == "*") {
            starP = p++;
            starN = n;
        } else if (p < want.size() && (want[p] == "?" || CompareCharacter(want[p], have[n]) == 0)) {
            ++p;
            ++n;
        } else if (starP != want.size()) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < want.size() && want[p] == "*")
        ++p;
    return p == want.size();
}

} // namespace host
