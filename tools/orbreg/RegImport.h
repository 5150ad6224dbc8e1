// Applies a .reg file ("REGEDIT4" or "Windows Registry Editor Version 5.00") to the registry.
#pragma once

#include <string>
#include <string_view>

namespace orbreg {

// The text is bytes of the system code page. [KEY] creates or opens a key, [-KEY] deletes it with all
// below it, "name"=data (or @=data) sets a value and "name"=- deletes one; a line ending in a backslash
// goes on in the next line; lines starting with ';' are comments. The file is applied up to its first
// fault: false then, with "line N: what" in error, and the lines before it stay applied.
bool ImportRegText(std::string_view text, std::string& error);

} // namespace orbreg
