// Values in the .reg text form: names ("name" or @) and data ("text", dword:, hex:, hex(N):).
#pragma once

#include "host/base/WinTypes.h"

#include <string>
#include <string_view>

namespace orbreg {

// @ for the default value, else the name in quotes with \ and " escaped.
std::string FormatValueName(std::string_view name);

// The data part of a value line. A string shows as "text" only when its bytes hold one string and its
// NUL (anything else keeps its exact bytes as hex(1):); a DWORD of four bytes as dword:; the rest as
// hex: (binary) or hex(N):. Hex lists wrap with ",\" before column 80; column tells where the data starts.
std::string FormatValueData(host::DWORD type, std::string_view data, size_t column);

// Reads a quoted string starting at text[pos] == '"'; pos ends after the closing quote. Undoes \\ and \";
// the second byte of a double-byte character is never an escape. False when the quote is not closed.
bool ParseQuoted(std::string_view text, size_t& pos, std::string& out);

// Reads the data part of a value line into a type and the bytes to store. wideStrings: the file is of the
// "Version 5.00" kind, whose hex(1), hex(2) and hex(7) data are UTF-16 and are stored in the code page.
// False with a reason in error.
bool ParseValueData(std::string_view text, bool wideStrings, host::DWORD& type, std::string& data,
                    std::string& error);

} // namespace orbreg
