// Whole key trees: written out as .reg sections, or deleted.
#pragma once

#include "tools/orbreg/KeyAddress.h"

#include <string>

namespace orbreg {

// Appends the [section] of the key and of every key below it (subkeys in name order, values in creation
// order), each followed by a blank line. Answers the registry's error code.
host::LONG ExportKeyTree(const KeyAddress& address, std::string& out);

// Deletes subKey of parent with everything below it, deepest keys first. ERROR_FILE_NOT_FOUND when it
// does not exist; ERROR_ACCESS_DENIED for an empty subKey (a root is never deleted).
host::LONG DeleteKeyTree(host::HKEY parent, const std::string& subKey);

// The reason behind a registry error code, for "orbreg: what: why" messages.
std::string ErrorText(host::LONG code);

} // namespace orbreg
