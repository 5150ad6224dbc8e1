// Profile (INI) files with the Windows rules.
//
// A file name that is not a full path ("model.ini", "sub\x.ini") names a file in the Windows
// directory, and a null one names win.ini there. Sections and keys are matched without case; values
// have blanks around them trimmed and one pair of enclosing quotes ("..." or '...') removed. Files
// are bytes in the system code page and are read afresh on every call, so other processes' writes
// are seen at once. Writes replace the file by a renamed temporary copy under an advisory lock on
// the file, so that concurrent writers of any process lose nothing and readers never see half a file.
#pragma once

#include "host/base/WinTypes.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace host {

// GetPrivateProfileStringA: the value of key in section, else def (trailing blanks removed; null is
// ""). A null section lists the section names, a null key the section's key names: each name ends in
// a NUL and the list in another. Answers the characters copied without the last NUL; when out is too
// small, a value is cut to size - 1 characters plus NUL (answer size - 1), a list to size - 2 plus two
// NULs (answer size - 2).
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR out, DWORD size, LPCSTR file);

// GetPrivateProfileIntA: the number the value begins with (decimal, optional sign; 0 when the value
// begins with no number), or def when section or key is missing.
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT def, LPCSTR file);

// GetPrivateProfileSectionA: the section's "key=value" lines, each ending in a NUL and the list in
// another, with the list size rules above; 0 (and an empty list) for a missing section.
DWORD GetPrivateProfileSectionA(LPCSTR section, LPSTR out, DWORD size, LPCSTR file);

// WritePrivateProfileStringA: sets key=value, making the file, section and key as needed; a null
// value deletes the key, a null key the whole section. All three null only flushes (nothing to do
// here) and answers TRUE. FALSE with last error on failure (ERROR_PATH_NOT_FOUND when the file's
// directory is missing, ERROR_ACCESS_DENIED when it cannot be written).
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);

// WritePrivateProfileSectionA: makes the section hold exactly the "key=value" lines of lines (each
// ending in a NUL, the list in another); null lines deletes the section.
BOOL WritePrivateProfileSectionA(LPCSTR section, LPCSTR lines, LPCSTR file);

// The same on win.ini in the Windows directory.
DWORD GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR out, DWORD size);
UINT GetProfileIntA(LPCSTR section, LPCSTR key, INT def);
BOOL WriteProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value);

// One section of win.ini answered by a service instead of the file (the spooler answers
// "PrinterPorts" and "Devices" this way): the provider gives the section's key/value pairs at each
// read. Writes still go to the file. An empty provider removes the section's provider.
using ProfileSectionProvider = std::function<std::vector<std::pair<std::string, std::string>>()>;
void SetWinIniSectionProvider(const std::string& section, ProfileSectionProvider provider);

} // namespace host
