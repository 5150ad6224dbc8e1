// The Windows types, flags and codes of the kernel services (threads, waits, named objects, processes).
#pragma once

#include "host/base/WinTypes.h"

namespace host {

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID parameter);

// Results of the wait functions beyond WinTypes.h: the n-th object is WAIT_OBJECT_0 + n or WAIT_ABANDONED_0 +
// n.
inline constexpr DWORD WAIT_ABANDONED_0 = WAIT_ABANDONED;
inline constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;

// Exit code of a thread or process that is still running.
inline constexpr DWORD STILL_ACTIVE = 259;

// Thread and process creation flags.
inline constexpr DWORD CREATE_SUSPENDED = 0x00000004;
inline constexpr DWORD CREATE_NEW_CONSOLE = 0x00000010;
inline constexpr DWORD CREATE_NO_WINDOW = 0x08000000;
inline constexpr DWORD NORMAL_PRIORITY_CLASS = 0x00000020;

// Access rights of synchronisation objects, processes and sections.
inline constexpr ACCESS_MASK EVENT_MODIFY_STATE = 0x0002;
inline constexpr ACCESS_MASK EVENT_ALL_ACCESS = 0x1F0003;
inline constexpr ACCESS_MASK MUTEX_MODIFY_STATE = 0x0001;
inline constexpr ACCESS_MASK MUTEX_ALL_ACCESS = 0x1F0001;
inline constexpr ACCESS_MASK PROCESS_TERMINATE = 0x0001;
inline constexpr ACCESS_MASK PROCESS_QUERY_INFORMATION = 0x0400;
inline constexpr ACCESS_MASK PROCESS_QUERY_LIMITED_INFORMATION = 0x1000;
inline constexpr ACCESS_MASK PROCESS_ALL_ACCESS = 0x1FFFFF;
inline constexpr DWORD FILE_MAP_COPY = 0x0001;
inline constexpr DWORD FILE_MAP_WRITE = 0x0002;
inline constexpr DWORD FILE_MAP_READ = 0x0004;
inline constexpr DWORD FILE_MAP_ALL_ACCESS = 0xF001F;

// Page protections of a section.
inline constexpr DWORD PAGE_READONLY = 0x02;
inline constexpr DWORD PAGE_READWRITE = 0x04;
inline constexpr DWORD PAGE_WRITECOPY = 0x08;
inline constexpr DWORD SEC_COMMIT = 0x08000000;

// Error codes of the kernel services beyond WinTypes.h.
inline constexpr LONG ERROR_INVALID_ADDRESS = 487;
inline constexpr LONG ERROR_MAPPED_ALIGNMENT = 1132;

// Start-up information of a new process; accepted, its fields are not used (see CreateProcessA).
struct STARTUPINFOA {
    DWORD cb;
    LPSTR lpReserved;
    LPSTR lpDesktop;
    LPSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
};
using LPSTARTUPINFOA = STARTUPINFOA*;

// STARTUPINFOA.dwFlags: wShowWindow is meant.
inline constexpr DWORD STARTF_USESHOWWINDOW = 0x00000001;

struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

} // namespace host
