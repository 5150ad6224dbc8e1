// Facts about the machine and the session, as settings of the host with defaults from the system.
//
// Each fact has one environment variable, read on every call, so that tests and installations can set it:
//   ORB_WINVER           Windows version "major.minor[.build][ service pack text]", e.g. "5.1",
//                        "6.1.7601 Service Pack 1"; default "5.1.2600" (Windows XP).
//   ORB_WINPLATFORM      platform id: "2" or "NT" (default), "1" or "WINDOWS", "0" or "WIN32S".
//   ORB_USERNAME         the user name; default the login name of the process's user.
//   ORB_COMPUTERNAME     the computer name; default the host name up to its first dot. Either way it is
//                        given as Windows gives it: upper case, at most 15 characters.
//   ORB_LANGID           the user and system default language id, hex ("0x0411") or decimal; default
//                        0x0411 (Japanese) under a Japanese locale, else 0x0409 (English, US).
//   ORB_TERMINAL_SERVER  "1", "yes", "true" or "on": the session is a terminal-server session; default no.
//   ORB_SCREEN           the screen size "WIDTHxHEIGHT"; default "1024x768".
//   ORB_DBCS             "1"/"0" (or yes/no, true/false, on/off): double-byte characters are
//                        supported; default yes when the system code page is 932.
#pragma once

#include "host/base/WinTypes.h"

namespace host {

inline constexpr DWORD VER_PLATFORM_WIN32s = 0;
inline constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
inline constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
inline constexpr BYTE VER_NT_WORKSTATION = 1;
inline constexpr WORD VER_SUITE_TERMINAL = 0x0010;
inline constexpr WORD VER_SUITE_SINGLEUSERTS = 0x0100;

// The members VerifyVersionInfoA compares, and how.
inline constexpr DWORD VER_MINORVERSION = 0x01;
inline constexpr DWORD VER_MAJORVERSION = 0x02;
inline constexpr DWORD VER_BUILDNUMBER = 0x04;
inline constexpr DWORD VER_PLATFORMID = 0x08;
inline constexpr DWORD VER_SERVICEPACKMINOR = 0x10;
inline constexpr DWORD VER_SERVICEPACKMAJOR = 0x20;
inline constexpr DWORD VER_SUITENAME = 0x40;
inline constexpr DWORD VER_PRODUCT_TYPE = 0x80;
inline constexpr BYTE VER_EQUAL = 1;
inline constexpr BYTE VER_GREATER = 2;
inline constexpr BYTE VER_GREATER_EQUAL = 3;
inline constexpr BYTE VER_LESS = 4;
inline constexpr BYTE VER_LESS_EQUAL = 5;
inline constexpr BYTE VER_AND = 6;
inline constexpr BYTE VER_OR = 7;
inline constexpr LONG ERROR_OLD_WIN_VERSION = 1150;
inline constexpr LONG ERROR_BAD_ARGUMENTS = 160;
inline constexpr DWORD MAX_COMPUTERNAME_LENGTH = 15;
inline constexpr DWORD UNLEN = 256;

struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
};
using LPOSVERSIONINFOA = OSVERSIONINFOA*;

struct OSVERSIONINFOEXA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
};
using LPOSVERSIONINFOEXA = OSVERSIONINFOEXA*;

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek; // 0 is Sunday
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
using LPSYSTEMTIME = SYSTEMTIME*;

// GetVersionExA: fills an OSVERSIONINFOA or OSVERSIONINFOEXA, told apart by dwOSVersionInfoSize (any
// other size: FALSE with ERROR_INSUFFICIENT_BUFFER). The EX part gets the service pack number parsed
// from "Service Pack N", VER_NT_WORKSTATION, and VER_SUITE_TERMINAL in the suite mask in a
// terminal-server session.
BOOL GetVersionExA(LPOSVERSIONINFOA info);
inline BOOL GetVersionExA(LPOSVERSIONINFOEXA info) {
    return GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(info));
}

// VerSetConditionMask: adds to mask the condition (VER_EQUAL ... VER_OR) for the members in typeMask.
ULONGLONG VerSetConditionMask(ULONGLONG mask, DWORD typeMask, BYTE condition);

// VerifyVersionInfoA: whether this system's version meets required in the members of typeMask under
// the conditions of conditionMask. Major, minor and service pack numbers compare as one version, in
// that order, with the condition of the first of them asked; the suite mask takes VER_AND (all bits)
// or VER_OR (any bit). FALSE with ERROR_OLD_WIN_VERSION when not met, ERROR_BAD_ARGUMENTS when
// typeMask is 0 or names a member without a condition.
BOOL VerifyVersionInfoA(LPOSVERSIONINFOEXA required, DWORD typeMask, ULONGLONG conditionMask);

// GetUserNameA: the user name; *size is the buffer's size and becomes the length with the NUL, also when
// the buffer is too small (FALSE with ERROR_INSUFFICIENT_BUFFER).
BOOL GetUserNameA(LPSTR buffer, LPDWORD size);

// GetComputerNameA: the computer name; *size becomes its length without the NUL. When the buffer is too
// small, FALSE with ERROR_BUFFER_OVERFLOW (this function's Windows code) and *size the size needed with
// the NUL.
BOOL GetComputerNameA(LPSTR buffer, LPDWORD size);

// GetTickCount: milliseconds since the system started, wrapping to 0 after 49.7 days.
DWORD GetTickCount();
// GetTickCount64: the same without wrapping.
ULONGLONG GetTickCount64();

// GetLocalTime: the local date and time (the time zone of the process).
void GetLocalTime(LPSYSTEMTIME time);
// GetSystemTime: the date and time in UTC.
void GetSystemTime(LPSYSTEMTIME time);

// GetUserDefaultLangID and GetSystemDefaultLangID: the language id of ORB_LANGID.
LANGID GetUserDefaultLangID();
LANGID GetSystemDefaultLangID();

// Whether this is a terminal-server (remote desktop) session: ORB_TERMINAL_SERVER. This is what
// GetSystemMetrics(SM_REMOTESESSION) answers.
BOOL IsTerminalServerSession();

// The primary screen's size in pixels: ORB_SCREEN. What SM_CXSCREEN and SM_CYSCREEN answer.
struct ScreenSize {
    int width;
    int height;
};
ScreenSize GetScreenSize();

// Whether double-byte characters are supported: ORB_DBCS. What SM_DBCSENABLED answers.
BOOL IsDbcsEnabled();

} // namespace host
