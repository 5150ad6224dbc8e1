// The fourteen functions of the communication library as this program calls them, in table order.
#pragma once

#include "host/base/WinApi.h"
#include "host/base/WinTypes.h"

using PFN_TWInitialize = int(WINAPI*)();
using PFN_TWRelease = int(WINAPI*)();
using PFN_TWGetDeviceID = int(WINAPI*)(int byName, const char* name, host::BYTE* buffer, int* size);
using PFN_TWGetAvailableChannel = int(WINAPI*)(int byName, const char* name, host::BYTE* buffer, int* size);
using PFN_TWOpenChannel = int(WINAPI*)(int byName, const char* name, host::DWORD channelId);
using PFN_TWCloseChannel = int(WINAPI*)(int handle);
using PFN_TWSetOption = int(WINAPI*)(int handle, int option, void* value);
using PFN_TWGetOption = int(WINAPI*)(int handle, int option, void* value);
using PFN_TWReceiveCancel = int(WINAPI*)(int handle);
using PFN_TWGetStatus = int(WINAPI*)(int handle, host::BYTE* buffer, int* size);
using PFN_TWReceive = int(WINAPI*)(int handle, host::BYTE* buffer, int* size, int flags);
using PFN_TWSend = int(WINAPI*)(int handle, const host::BYTE* bytes, int length);
using PFN_TWGetEnvInfo = int(WINAPI*)(int category, const char* name, host::BYTE* record, int* size);
using PFN_TWSetEnvInfo = int(WINAPI*)(int category, const char* name, host::BYTE* record, int* size);

// The resolved addresses, in the order the names below list them; all null when not resolved.
struct TwApiFunctionTable {
    PFN_TWInitialize pTWInitialize;
    PFN_TWRelease pTWRelease;
    PFN_TWGetDeviceID pTWGetDeviceID;
    PFN_TWGetAvailableChannel pTWGetAvailableChannel;
    PFN_TWOpenChannel pTWOpenChannel;
    PFN_TWCloseChannel pTWCloseChannel;
    PFN_TWSetOption pTWSetOption;
    PFN_TWGetOption pTWGetOption;
    PFN_TWReceiveCancel pTWReceiveCancel;
    PFN_TWGetStatus pTWGetStatus;
    PFN_TWReceive pTWReceive;
    PFN_TWSend pTWSend;
    PFN_TWGetEnvInfo pTWGetEnvInfo;
    PFN_TWSetEnvInfo pTWSetEnvInfo;
};

inline constexpr int kTwApiFunctionCount = 14;
inline constexpr const char* kTwApiFunctionNames[kTwApiFunctionCount] = {
    "TWInitialize",   "TWRelease",   "TWGetDeviceID", "TWGetAvailableChannel", "TWOpenChannel",
    "TWCloseChannel", "TWSetOption", "TWGetOption",   "TWReceiveCancel",       "TWGetStatus",
    "TWReceive",      "TWSend",      "TWGetEnvInfo",  "TWSetEnvInfo"};

// Results of the library this program acts on.
inline constexpr int kTwBufferTooSmall = -4;
inline constexpr int kTwNotInitialized = -13;
inline constexpr int kTwStatusNotAvailable = -17;
// TWSetOption's option for the window that gets WM_TWAPI_READ when data arrives.
inline constexpr int kTwOptionNotifyWindow = 3;
