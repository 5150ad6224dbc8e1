// Security identifiers and access tokens: who the calling process is, in Windows' terms (advapi32).
#pragma once

#include "host/base/WinTypes.h"

namespace host {

// A security identifier: revision 1, an authority and up to 15 sub-authorities, laid out as on Windows.
struct SID_IDENTIFIER_AUTHORITY {
    BYTE Value[6];
};
using PSID_IDENTIFIER_AUTHORITY = SID_IDENTIFIER_AUTHORITY*;
struct SID {
    BYTE Revision;
    BYTE SubAuthorityCount;
    SID_IDENTIFIER_AUTHORITY IdentifierAuthority;
    DWORD SubAuthority[1];
};
using PSID = void*;
inline constexpr BYTE SID_REVISION = 1;
inline constexpr BYTE SID_MAX_SUB_AUTHORITIES = 15;

inline constexpr SID_IDENTIFIER_AUTHORITY SECURITY_WORLD_SID_AUTHORITY = {{0, 0, 0, 0, 0, 1}};
inline constexpr SID_IDENTIFIER_AUTHORITY SECURITY_NT_AUTHORITY = {{0, 0, 0, 0, 0, 5}};
// The authority Samba gives Unix accounts: S-1-22-1-uid for a user, S-1-22-2-gid for a group.
inline constexpr SID_IDENTIFIER_AUTHORITY SECURITY_UNIX_AUTHORITY = {{0, 0, 0, 0, 0, 22}};
inline constexpr DWORD SECURITY_WORLD_RID = 0;
inline constexpr DWORD SECURITY_AUTHENTICATED_USER_RID = 11;
inline constexpr DWORD SECURITY_BUILTIN_DOMAIN_RID = 32;
inline constexpr DWORD DOMAIN_ALIAS_RID_ADMINS = 544;
inline constexpr DWORD DOMAIN_ALIAS_RID_USERS = 545;

struct SID_AND_ATTRIBUTES {
    PSID Sid;
    DWORD Attributes;
};
struct TOKEN_GROUPS {
    DWORD GroupCount;
    SID_AND_ATTRIBUTES Groups[1];
};
struct TOKEN_USER {
    SID_AND_ATTRIBUTES User;
};
enum TOKEN_INFORMATION_CLASS { TokenUser = 1, TokenGroups = 2 };

inline constexpr DWORD SE_GROUP_MANDATORY = 0x00000001;
inline constexpr DWORD SE_GROUP_ENABLED_BY_DEFAULT = 0x00000002;
inline constexpr DWORD SE_GROUP_ENABLED = 0x00000004;

inline constexpr ACCESS_MASK TOKEN_QUERY = 0x0008;
inline constexpr LONG ERROR_NO_TOKEN = 1008;

// GetCurrentThread: the pseudo handle of the calling thread (-2), as on Windows.
HANDLE GetCurrentThread();

// OpenProcessToken: a handle to the access token of the process (GetCurrentProcess() only; others
// answer FALSE with ERROR_ACCESS_DENIED). The token is the process's identity when it is opened: see
// TokenGroupsOf in README.md for how the Linux user maps to Windows groups.
BOOL OpenProcessToken(HANDLE process, ACCESS_MASK access, HANDLE* token);

// OpenThreadToken: a thread's impersonation token. No thread here impersonates anybody, so every call
// answers FALSE with ERROR_NO_TOKEN, as Windows does for a thread that is not impersonating; callers
// then use the process's token.
BOOL OpenThreadToken(HANDLE thread, ACCESS_MASK access, BOOL openAsSelf, HANDLE* token);

// GetTokenInformation: TokenUser or TokenGroups into `information` (the SIDs in the same buffer, after
// the header, as on Windows). `returnLength` receives the size needed; a buffer that is too small (a
// size query with none) answers FALSE with ERROR_INSUFFICIENT_BUFFER. Other classes: FALSE with
// ERROR_INVALID_PARAMETER; a handle that is not a token: ERROR_INVALID_HANDLE.
BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS informationClass, LPVOID information,
                         DWORD length, DWORD* returnLength);

// CheckTokenMembership: whether the token (null: the calling thread's, which is the process's) holds the
// group `sid` enabled.
BOOL CheckTokenMembership(HANDLE token, PSID sid, BOOL* isMember);

// AllocateAndInitializeSid: a SID of `count` (1 to 8) sub-authorities, freed with FreeSid.
BOOL AllocateAndInitializeSid(const SID_IDENTIFIER_AUTHORITY* authority, BYTE count, DWORD s0, DWORD s1,
                              DWORD s2, DWORD s3, DWORD s4, DWORD s5, DWORD s6, DWORD s7, PSID* sid);
// FreeSid: answers NULL, as on Windows.
PSID FreeSid(PSID sid);
// EqualSid: both valid and equal in revision, authority and every sub-authority.
BOOL EqualSid(PSID first, PSID second);
BOOL IsValidSid(PSID sid);
// GetLengthSid: 8 + 4 × sub-authorities.
DWORD GetLengthSid(PSID sid);

} // namespace host
