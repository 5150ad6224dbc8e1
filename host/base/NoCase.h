// Comparing system code page text without regard to case, as Windows compares file, section and key names:
// ASCII letters fold; double-byte characters (code page 932) compare exactly, so that a trail byte that
// looks like a letter never folds.
#pragma once

#include <string_view>

namespace host {

// Whether a and b are the same text but for the case of their letters.
bool EqualNoCase(std::string_view a, std::string_view b);

// Orders a and b as their upper-case forms do: negative, zero or positive.
int CompareNoCase(std::string_view a, std::string_view b);

// Whether name matches a file-name pattern: "*" any run of characters, "?" exactly one character,
// without case; "*.*" matches every name, with a dot or without, as on Windows.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

} // namespace host
