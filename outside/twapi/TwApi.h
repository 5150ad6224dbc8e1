// TWAPI.DLL: the bidirectional communication library of the printer.
//
// Every function answers an integer: 0 or more is success, a negative value one of the codes below.
// Variable-size reads follow one protocol: a call with a null buffer (or a buffer that is too small)
// answers TW_ERR_BUFFER with the size needed in *size; the call with a big enough buffer answers the
// data's size (TWGetAvailableChannel: the number of channels) and sets *size to it.
//
// A printer is named by its printer name (by-name flag 1; its port is asked of the spooler) or by its
// port name (flag 0). The device behind a port is the REG_SZ value "Device" of HKEY_LOCAL_MACHINE
// "Software\NORVA\TWAPI\Ports\PORT": "orbsim:NAME" is the simulated printer NAME, "snmp:HOST[:PORT]
// [/COMMUNITY]" a network printer read over SNMP, "ipp://HOST[:PORT]/PATH" (or ipps://) an IPP printer;
// a real printer's status block is made from what it reports (README.md: the mapping). Every exchange
// with a device ends within the DWORD "TimeoutMs" of "Software\NORVA\TWAPI" (default 2000).
#pragma once

#include "host/base/WinApi.h"
#include "host/base/WinTypes.h"

inline constexpr int TW_ERR_FAILED = -1;      // bad arguments, or the library could not do it
inline constexpr int TW_ERR_NO_DEVICE = -2;   // no such printer or port, or no device behind the port
inline constexpr int TW_ERR_UNREACHABLE = -3; // the device did not answer in time
inline constexpr int TW_ERR_BUFFER = -4;      // buffer too small; the size needed is in *size
inline constexpr int TW_ERR_HANDLE = -5;      // no open channel has this handle
inline constexpr int TW_ERR_NO_CHANNEL = -6;  // the device offers no such channel
inline constexpr int TW_ERR_NO_INFO = -7;     // no such environment record
inline constexpr int TW_ERR_NOT_INITIALIZED = -13;
inline constexpr int TW_ERR_NO_STATUS = -17; // the device has no status to give

// TWSetOption option: the address of a window handle that receives WM_USER+1 (wParam = the channel
// handle) whenever data arrives on the channel; a null handle stops the notices.
inline constexpr int TW_OPTION_NOTIFY_WINDOW = 3;
inline constexpr unsigned TW_DATA_NOTICE = 0x0400 + 1;

// TWGetEnvInfo category 102, name a port (or printer) name: the state text of the last status of the
// device behind it (what chose the status number, and the printer's own words), a string.
inline constexpr int TW_ENV_STATE_TEXT = 102;

extern "C" {
// 0 = ready. The DWORD "InitializeResult" of "Software\NORVA\TWAPI", when not 0, is answered instead
// and the library stays uninitialised (to show callers' error paths).
int WINAPI TWInitialize();
// Closes every channel; 0.
int WINAPI TWRelease();
int WINAPI TWGetDeviceID(int byName, const char* name, host::BYTE* buffer, int* size);
// Pairs of 32-bit values: channel id, capability bits (bit 2: carries status blocks, bit 15: network).
int WINAPI TWGetAvailableChannel(int byName, const char* name, host::BYTE* buffer, int* size);
// A handle of 1 or more.
int WINAPI TWOpenChannel(int byName, const char* name, host::DWORD channelId);
int WINAPI TWCloseChannel(int handle);
int WINAPI TWSetOption(int handle, int option, void* value);
// Option 3: the window handle set (value: the address of an HWND).
int WINAPI TWGetOption(int handle, int option, void* value);
// Discards what arrived on the channel and was not read yet.
int WINAPI TWReceiveCancel(int handle);
// The status block: 0 when the printer has none, TW_ERR_NO_STATUS when it cannot give one now.
int WINAPI TWGetStatus(int handle, host::BYTE* buffer, int* size);
// The oldest unread bytes that arrived on the channel; 0 when there are none.
int WINAPI TWReceive(int handle, host::BYTE* buffer, int* size, int flags);
int WINAPI TWSend(int handle, const host::BYTE* bytes, int length);
// Category 1, name "Agent": 24 bytes (16-byte module name, WorkingType, AgentData); category 100: 8 bytes,
// the first word major version << 16 | minor version; category 101: a 36-byte record whose first 32 bytes
// name the setting ("NotUseMailSlot", "OverRouter"), answered with the value in its last 4 bytes and 36.
int WINAPI TWGetEnvInfo(int category, const char* name, host::BYTE* record, int* size);
// Category 101: stores the value of a 36-byte record; 36.
int WINAPI TWSetEnvInfo(int category, const char* name, host::BYTE* record, int* size);
}
