// Key and value names: how they compare and how a key path splits into names.
#pragma once

#include "host/base/WinTypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace host::registry {

// The form in which names compare and sort: letters upper-cased as Windows upper-cases them in the
// system code page (ASCII, and the accented letters of 1252); the second byte of a 932 double-byte
// character is left alone, since it may look like an ASCII letter.
std::string FoldName(std::string_view name);

// Splits "a\b\c" into its key names. A trailing backslash is ignored; a leading one, an empty name in
// the middle or a name longer than MAX_KEY_NAME_LENGTH fail (ERROR_BAD_PATHNAME, ERROR_INVALID_PARAMETER).
// A backslash that is the second byte of a 932 character does not split; a path that ends in the first
// byte of a 932 character is ERROR_INVALID_PARAMETER. Null or empty: no names.
LONG SplitKeyPath(LPCSTR path, std::vector<std::string>& names);

} // namespace host::registry
