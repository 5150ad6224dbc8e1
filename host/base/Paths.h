// The virtual drive: Windows paths of the system mapped onto the installation root.
//
// "C:\..." (either separator, either case of the drive letter) lives under $ORB_ROOT/drive_c, any other
// drive letter under $ORB_ROOT/drive_<letter>. Each component of a path names the existing entry of that
// name when there is one, else the first (in byte order) that differs only in case, so that system code
// written for a case-blind file system finds its files. Names are kept as the system's bytes.
#pragma once

#include "host/base/WinTypes.h"

#include <string>
#include <string_view>

namespace host {

// The native path for a Windows path: "C:\x\y" and "c:/X/Y" both name $ORB_ROOT/drive_c/x/y when that
// exists in any case; "\x" is on drive C:; a native absolute path ("/...") is answered unchanged; a
// relative path is taken against the current directory. "." and ".." are folded, never above a drive's
// root. The empty path gives "".
std::string ResolvePath(std::string_view path);

// Whether path has a drive ("C:") or starts at a root ("\" or "/"), i.e. is not relative.
bool IsFullPath(std::string_view path);

// Where path's last separator ("\" or "/") is, or npos; a double-byte character of code page 932
// whose second byte is a backslash is no separator.
size_t FindLastSeparator(std::string_view path);

// Joins a Windows directory and a name with one backslash between them.
std::string JoinWindowsPath(std::string_view directory, std::string_view name);

// Makes the directory a Windows path names, with its parents, below the root; false when it cannot.
bool EnsureDirectory(std::string_view windowsPath);

// GetWindowsDirectoryA: "C:\WINDOWS" (created when missing). Answers the length without the NUL, or,
// when size is too small, the size needed with the NUL (and writes nothing).
UINT GetWindowsDirectoryA(LPSTR buffer, UINT size);

// GetSystemDirectoryA: "C:\WINDOWS\SYSTEM32" (created when missing), with the same size rules.
UINT GetSystemDirectoryA(LPSTR buffer, UINT size);

// GetTempPathA: "C:\WINDOWS\TEMP\" (created when missing; note the trailing backslash), same size rules.
DWORD GetTempPathA(DWORD size, LPSTR buffer);

// GetTempFileNameA: writes dir + "\" + up to three characters of prefix + the number in upper-case hex
// + ".tmp" into out (MAX_PATH characters) and answers the number. With unique == 0 it picks a number
// (starting at a random one, never a predictable one) and creates the file exclusively, trying the
// next number while one exists; ERROR_DIRECTORY when dir is no directory, ERROR_FILE_EXISTS when all
// 65535 are taken. With unique != 0 its low 16 bits are the number and nothing is created or checked.
// 0 on failure (ERROR_BUFFER_OVERFLOW when the name would not fit).
UINT GetTempFileNameA(LPCSTR dir, LPCSTR prefix, UINT unique, LPSTR out);

} // namespace host
