// The system code page and the conversions between it, UTF-16 and UTF-8.
//
// Strings of the system are bytes in the system code page, as on Windows: 1252 (Western) or 932
// (Japanese, Shift-JIS with the Windows extensions). The code page is a setting of the host:
//   ORB_CODEPAGE   "932" or "1252"; when unset, a Japanese locale (LC_ALL, LC_CTYPE or LANG starting
//                  with "ja") gives 932, any other locale 1252.
#pragma once

#include "host/base/WinTypes.h"

#include <string>
#include <string_view>

namespace host {

inline constexpr UINT CP_ACP = 0;
inline constexpr UINT CP_OEMCP = 1; // treated as the system code page: the system has no console texts
inline constexpr UINT CP_UTF8 = 65001;

inline constexpr DWORD MB_PRECOMPOSED = 0x1; // the only composition we produce; accepted and ignored
inline constexpr DWORD MB_ERR_INVALID_CHARS = 0x8;
inline constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x400; // accepted; we never map to look-alike characters
inline constexpr DWORD WC_ERR_INVALID_CHARS = 0x80;

// Whether the process's locale is Japanese: the first set of LC_ALL, LC_CTYPE and LANG starts with "ja".
bool LocaleIsJapanese();

// GetACP: the system code page, 1252 or 932 (see ORB_CODEPAGE above). Read on every call.
UINT GetACP();

// IsDBCSLeadByteEx: whether byte is the first of a double-byte character in code page cp (CP_ACP for
// the system's); only 932 has lead bytes (0x81-0x9F, 0xE0-0xFC).
BOOL IsDBCSLeadByteEx(UINT cp, BYTE byte);
// IsDBCSLeadByte: the same in the system code page.
BOOL IsDBCSLeadByte(BYTE byte);

// CharNextA: the next character after p in the system code page; p itself at the terminating NUL.
// A lead byte followed by NUL counts as one character.
LPSTR CharNextA(LPCSTR p);
// CharPrevA: the character before current, never before start (start itself when current <= start).
LPSTR CharPrevA(LPCSTR start, LPCSTR current);

// MultiByteToWideChar: converts from code page cp (CP_ACP, 1252, 932, CP_UTF8) to UTF-16. length -1
// means "up to and with the NUL". With out == nullptr or outChars == 0 answers the size needed (in
// WCHARs); 0 with ERROR_INSUFFICIENT_BUFFER when out is too small. Bytes that do not form a character
// become U+FFFD (UTF-8) or U+30FB (932), or fail with ERROR_NO_UNICODE_TRANSLATION under
// MB_ERR_INVALID_CHARS. ERROR_INVALID_PARAMETER for an unknown code page or a null input.
int MultiByteToWideChar(UINT cp, DWORD flags, LPCSTR in, int length, LPWSTR out, int outChars);

// WideCharToMultiByte: converts UTF-16 to code page cp with the same size rules (sizes in bytes).
// Characters the code page lacks become defaultChar (or "?") and set *usedDefault; for CP_UTF8
// defaultChar and usedDefault must be null (ERROR_INVALID_PARAMETER otherwise) and unpaired
// surrogates become U+FFFD. Unlike Windows, no "best fit" look-alikes are chosen: a missing
// character is always the default character.
int WideCharToMultiByte(UINT cp, DWORD flags, LPCWSTR in, int length, LPSTR out, int outBytes,
                        LPCSTR defaultChar, BOOL* usedDefault);

// System code page bytes to UTF-8 (what cannot be decoded becomes U+FFFD or U+30FB as above).
std::string AcpToUtf8(std::string_view text);
// UTF-8 to system code page bytes (what the code page lacks becomes "?").
std::string Utf8ToAcp(std::string_view text);

} // namespace host
