// Command-line text: the Windows rules that split it into arguments and join arguments back into it, and
// the text a program of this suite was started with.
#pragma once

#include "host/base/WinTypes.h"

#include <string>
#include <vector>

namespace host {

// The environment variable that carries the exact command-line text from CreateProcessA to the child, as
// "PID:TEXT" with the child's process id, so that a grandchild that inherits it can tell it is not its own.
inline constexpr char kCommandLineVariable[] = "ORB_COMMAND_LINE";

// Splits text into argv as the Windows C runtime does: the program name ends at the first blank outside
// quotes (quotes are removed, backslashes are plain); then arguments are separated by blanks outside
// quotes, 2n backslashes before a quote give n and the quote opens or closes quoting, 2n+1 give n and a
// literal quote, other backslashes are plain, and "" inside quotes is a literal quote.
std::vector<std::string> SplitCommandLine(const std::string& text);

// Joins argv into text that SplitCommandLine splits back into the same argv: arguments with blanks or
// quotes (and empty ones) are quoted with their quotes and trailing backslashes escaped.
std::string JoinCommandLine(const std::vector<std::string>& arguments);

// Joins argv for a program whose whole command line is one text (such as a path): the program name as
// JoinCommandLine writes it, then the arguments joined by single blanks, unquoted.
std::string JoinArgumentsPlain(const std::vector<std::string>& arguments);

// How a program turns the arguments a shell gave it (argv, the program name first) back into its
// command-line text.
using CommandLineRebuild = std::string (*)(const std::vector<std::string>& arguments);

// Makes GetCommandLineA rebuild the text with `rebuild` (null: JoinCommandLine) when the process was
// started from a shell; a program calls it before its first GetCommandLineA. Windows has no counterpart:
// there a shell hands the program the text as typed.
void SetCommandLineRebuild(CommandLineRebuild rebuild);

// The text behind the program name and the blanks after it, as WinMain's command-line argument receives it;
// a pointer into `commandLine`.
LPSTR SkipProgramName(LPCSTR commandLine);

// GetCommandLineA: the process's command-line text. Started by CreateProcessA, the exact text it was given
// (checked to belong to this process and to split into this process's arguments); started otherwise (from a
// shell), the arguments joined back by the program's rebuild (SetCommandLineRebuild), by default
// JoinCommandLine. The text lives as long as the process.
LPSTR GetCommandLineA();

// The text a child started by CreateProcessA takes from kCommandLineVariable, or empty when the variable is
// absent or belongs to another process or to other arguments. Exposed for tests.
std::string CommandLineFromEnvironment(const char* variable, DWORD processId,
                                       const std::vector<std::string>& arguments);

} // namespace host
