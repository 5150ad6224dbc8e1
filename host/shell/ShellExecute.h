// Opening a document or an address with the program the desktop associates with it (shell32).
#pragma once

#include "host/window/UserTypes.h"

namespace host {

// ShellExecuteA's answers at or below 32 are errors.
inline constexpr int SE_ERR_FNF = 2; // the file does not exist
inline constexpr int SE_ERR_ACCESSDENIED = 5;
inline constexpr int SE_ERR_NOASSOC = 31; // no program opens it (or the verb is not offered)

// ShellExecuteA: with the verb "open" (or none), opens `file` — a path (Windows or native, through
// ResolvePath) that exists, or an http, https or file address — with the desktop's opener and returns
// at once with a value above 32. The opener is the program named by the setting ORB_SHELL_OPENER, else
// xdg-open along PATH; it is started with an argument vector (never a shell), the file as its only
// argument. `parameters`, `directory` and `show` are accepted; only documents are opened, so
// parameters are not passed. Other verbs and a missing opener answer SE_ERR_NOASSOC, a missing file
// SE_ERR_FNF. The answer is an HINSTANCE on Windows; here it is that number.
INT_PTR ShellExecuteA(HWND window, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, int show);

} // namespace host
