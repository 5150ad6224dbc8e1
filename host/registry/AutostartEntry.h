// One value of HKEY_CURRENT_USER's Run key as a freedesktop autostart entry (a ".desktop" file).
// Private to host/registry; RunKeyMirror.h keeps the entries in step with the key.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host::registry {

// A Run value's command line split the way Windows starts it at logon: the program file and its arguments.
struct RunCommand {
    std::string program; // native path of an existing program
    std::vector<std::string> arguments;
};

// Splits a Windows command line (system code page) as CreateProcess does: a quoted program ends at its
// closing quote; an unquoted one is tried up to each blank in turn and the first text that names an
// existing program wins (so "C:\Program Files\x.exe /A" needs no quotes); the rest splits into arguments
// by the C runtime's rules. False when no program is found or the text is empty.
bool ParseRunCommand(std::string_view commandLine, RunCommand& command);

// One argument of a desktop entry's Exec key: quoted when it holds a reserved character, with '"', '`',
// '$' and '\' escaped inside the quotes, and '%' doubled (field codes). Not yet escaped as a string value.
std::string QuoteExecArgument(std::string_view utf8);

// The text of the autostart entry that runs `command` (with `environment`, "NAME=value" pairs put in
// front through env(1)), named after the Run value `valueName` (system code page). Empty when the entry
// cannot say it faithfully: a control character anywhere, or a program path that is not UTF-8 (the
// entry is UTF-8, and a path converted would name another file). Arguments are converted to UTF-8.
// Started at login, the program gets these arguments, and its command-line text is them joined again
// (as for a start from a shell): the same arguments, though quotes around a value without blanks go.
std::string AutostartEntryText(std::string_view valueName, const RunCommand& command,
                               const std::vector<std::string>& environment);

// The file name of the entry for a Run value: `prefix`, the value name as Windows compares it (case
// folded) with every byte outside [A-Za-z0-9.-] as "_XX", and ".desktop"; a very long name is cut and
// marked with a hash of the whole, so that the file name stays within the file system's limit.
std::string AutostartFileName(std::string_view prefix, std::string_view valueName);

// FNV-1a of the bytes: a hash that stays the same across builds and runs, for names of files.
std::uint32_t StableHash(std::string_view text);

} // namespace host::registry
