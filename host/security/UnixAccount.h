// How the Linux account of the process maps to Windows' account and groups (private to host/security).
#pragma once

#include "host/base/WinTypes.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace host::security {

// A SID as bytes (the Windows layout).
using SidBytes = std::vector<BYTE>;
SidBytes MakeSid(const BYTE (&authority)[6], std::initializer_list<DWORD> subAuthorities);

// The process's identity as Windows would give it: the user S-1-22-1-uid, and the groups Everyone,
// Authenticated Users, Users, Administrators (S-1-5-32-544) when the account administers the machine's
// printing, and S-1-22-2-gid for the effective and every supplementary group.
struct WindowsAccount {
    SidBytes user;
    std::vector<SidBytes> groups;
};

// The names of the Linux groups whose members administer printing on Debian; root always does.
inline constexpr const char* kAdministeringGroups[] = {"lpadmin", "sudo"};

// The account of the effective uid with the effective and supplementary groups, read now.
WindowsAccount CurrentAccount();

// The mapping itself, for an account given by its numbers.
WindowsAccount AccountOf(uid_t uid, gid_t effectiveGroup, const std::vector<gid_t>& supplementary);

} // namespace host::security
