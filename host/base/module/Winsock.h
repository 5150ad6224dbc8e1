// The socket library's start-up and host-name look-up, as "WS2_32.DLL" and "WSOCK32.DLL" export them.
// System code loads those libraries by name and finds these by GetProcAddress.
#pragma once

#include "host/base/WinApi.h"
#include "host/base/WinTypes.h"

namespace host {

inline constexpr int WSADESCRIPTION_LEN = 256;
inline constexpr int WSASYS_STATUS_LEN = 128;
inline constexpr int SOCKET_ERROR = -1;

inline constexpr int WSAEFAULT = 10014;
inline constexpr int WSAEINVAL = 10022;
inline constexpr int WSASYSNOTREADY = 10091;
inline constexpr int WSAVERNOTSUPPORTED = 10092;
inline constexpr int WSANOTINITIALISED = 10093;
inline constexpr int WSAHOST_NOT_FOUND = 11001;
inline constexpr int WSATRY_AGAIN = 11002;
inline constexpr int WSANO_RECOVERY = 11003;
inline constexpr int WSANO_DATA = 11004;

inline constexpr WORD MAKEWORD(BYTE low, BYTE high) {
    return static_cast<WORD>(low | (high << 8));
}

// The start-up record, in the field order of 32-bit Windows.
struct WSADATA {
    WORD wVersion;     // the version the caller will use
    WORD wHighVersion; // the highest version the library offers
    char szDescription[WSADESCRIPTION_LEN + 1];
    char szSystemStatus[WSASYS_STATUS_LEN + 1];
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char* lpVendorInfo;
};
using LPWSADATA = WSADATA*;

// A host entry as Windows gives it: IPv4 addresses of 4 bytes each, in network order.
struct HOSTENT {
    char* h_name;
    char** h_aliases;
    short h_addrtype; // AF_INET (2)
    short h_length;   // 4
    char** h_addr_list;
};
inline constexpr short AF_INET_WINDOWS = 2;

// WSAStartup: 0 and the negotiated version in data (the lower of the one asked for and the highest the
// library offers: 2.2 for WS2_32, 1.1 for WSOCK32); WSAVERNOTSUPPORTED for a version below 1.0,
// WSAEFAULT for no data. Each successful start-up needs its WSACleanup.
int WINAPI Ws2WSAStartup(WORD versionRequested, LPWSADATA data);
int WINAPI Wsock32WSAStartup(WORD versionRequested, LPWSADATA data);

// WSACleanup: ends one start-up; SOCKET_ERROR with WSANOTINITIALISED when there is none.
int WINAPI WSACleanup();

// gethostbyname: looks the name up (getaddrinfo: hosts file, DNS ...) and answers its IPv4 addresses in
// a record owned by the calling thread, valid until its next call. NULL with WSANOTINITIALISED before
// start-up, WSAHOST_NOT_FOUND for an unknown name, WSATRY_AGAIN when the look-up could not be made.
// The empty name (or NULL) is the local host.
HOSTENT* WINAPI gethostbyname(const char* name);

// WSAGetLastError: the thread's last socket error (its last-error code, as on Windows).
int WINAPI WSAGetLastError();

} // namespace host
