// The per-language resource library named in the model's profile file, and the profile's language
// section that holds it.
#pragma once

#include "host/base/WinTypes.h"

#include <string>

// Results of GetLanguageSection besides a section name.
inline constexpr int kLanguageNoSection = -1; // no file, or no [Language]
inline constexpr int kLanguageNoMemory = -3;
inline constexpr int kLanguageTooLong = -4; // the name does not fit the caller's buffer

// The language section of the profile file for the user's language (falling back to 1033, then to
// the first entry whose "ResDll" exists beside the profile file): 0 with the name in section, or one of
// the results above.
int GetLanguageSection(const char* file, char* section, host::DWORD size);

// The entry of [Language] chosen for a language id: its section name, "" when [Language] is empty.
// Matching primary and sub wins, else the primary alone, else primary 9 (English), else the first.
std::string ChooseLanguageEntry(const char* file, host::LANGID language);

// A key of the language section: 0, or -1 when the value is missing or empty.
int ReadProfileString(const char* key, char* buffer, host::DWORD size, const char* file);
// A number of the language section: the number (def when missing), or -1 without a section.
int ReadProfileNumber(const char* key, int def, const char* file);

// The model's profile file: the value named by the model under HKEY_LOCAL_MACHINE
// "software\NORVA\ORB3\Profile"; false when there is none.
bool GetProfileFilePath(const char* model, char* path, host::DWORD size);

// The driver the model's files belong to: the given one, else "DRVNAME" of [Install], else "NORVA "
// followed by the model.
std::string GetDriverNameForModel(const char* driver, const char* model, const char* profileFile);

// The install directory with its trailing backslash: "InstallPath" of the driver's key, else the
// profile file's directory (then stored there as "InstallPath"); false when it does not exist.
bool GetInstallDirectory(const char* driver, const char* model, std::string& directory);

// Full path of the model's resource library: install directory (".\" when none) + "ResDll".
bool GetResourceLibraryPath(const char* driver, const char* model, char* path, host::DWORD size);
