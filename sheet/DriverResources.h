// What the status sheet reads from the printer driver's resource module: the installed-memory sizes of
// the model and the names of the papers. The module is found through the driver configuration file
// (key SplResourceModule), loaded as data for each look-up and released after it.
#pragma once

#include "host/base/WinTypes.h"

#include <optional>
#include <string>

// The largest installed-memory size the model's ModelInfo lists (in KB), 0 for an empty list; none when
// the module or the resource cannot be read or the model lists no sizes.
std::optional<host::DWORD> LargestMemorySize(const std::string& configPath, host::WORD model);

// The name of the paper whose number (field F of the paper-size table, as decimal text) is `paper`,
// cut before its size; none when the module, the table or the name's string cannot be read, or when no
// entry has that number.
enum class PaperLookup { Found, NoMatch, Unreadable };
PaperLookup FindPaperName(const std::string& configPath, host::LONG paper, std::string& name);

// A paper name up to the first single-byte blank followed by a digit ("A4 210x297mm" -> "A4"), stepping
// over double-byte characters whole.
std::string CutPaperName(const std::string& name);
