// The Linux account of the process in Windows' terms: its user SID and group SIDs.
#include "host/security/UnixAccount.h"

#include "host/security/Security.h"

#include <algorithm>
#include <grp.h>
#include <unistd.h>

namespace host::security {

namespace {

// The gid of a group by name, when the machine has it.
bool GroupId(const char* name, gid_t* gid) {
    std::vector<char> buffer(4096);
    group entry{};
    group* found = nullptr;
    // ERANGE means the entry, with its member list, did not fit. The buffer doubles from 4096
    // bytes up to 1 MiB, and after a failed try at that size the loop gives up.
    while (getgrnam_r(name, &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    // An unknown group and a failed lookup both leave `found` null and are treated alike.
    if (found == nullptr)
        return false;
    *gid = found->gr_gid;
    return true;
}

// Decides by the gids passed in, not by the member lists in the group database. A name the machine
// does not have is skipped; uid 0 needs no group at all.
bool AdministersPrinting(uid_t uid, const std::vector<gid_t>& groups) {
    if (uid == 0)
        return true;
    for (const char* name : kAdministeringGroups) {
        gid_t gid = 0;
        if (GroupId(name, &gid) && std::find(groups.begin(), groups.end(), gid) != groups.end())
            return true;
    }
    return false;
}

} // namespace

// For authority 5 and {32, 544} the result is 16 bytes: 1, 2, then 0 0 0 0 0 5, then 20 00 00 00
// and 20 02 00 00 in hexadecimal.
SidBytes MakeSid(const BYTE (&authority)[6], std::initializer_list<DWORD> subAuthorities) {
    SidBytes sid(8 + 4 * subAuthorities.size());
    sid[0] = SID_REVISION;
    sid[1] = static_cast<BYTE>(subAuthorities.size());
    std::copy(authority, authority + 6, sid.begin() + 2);
    std::size_t at = 8;
    for (DWORD value : subAuthorities)
        for (int shift = 0; shift < 32; shift += 8) // sub-authorities are little-endian DWORDs
            sid[at++] = static_cast<BYTE>(value >> shift);
    return sid;
}

WindowsAccount AccountOf(uid_t uid, gid_t effectiveGroup, const std::vector<gid_t>& supplementary) {
    std::vector<gid_t> groups = supplementary;
    // The supplementary list may or may not contain the effective group, so it is added only when
    // absent; otherwise its SID would appear twice.
    if (std::find(groups.begin(), groups.end(), effectiveGroup) == groups.end())
        groups.insert(groups.begin(), effectiveGroup);

    WindowsAccount account;
    account.user = MakeSid(SECURITY_UNIX_AUTHORITY.Value, {1, static_cast<DWORD>(uid)});
    account.groups.push_back(MakeSid(SECURITY_WORLD_SID_AUTHORITY.Value, {SECURITY_WORLD_RID}));
    account.groups.push_back(MakeSid(SECURITY_NT_AUTHORITY.Value, {SECURITY_AUTHENTICATED_USER_RID}));
    account.groups.push_back(
        MakeSid(SECURITY_NT_AUTHORITY.Value, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS}));
    // Uses the merged list, so an administering group counts even when it is only the effective
    // group.
    if (AdministersPrinting(uid, groups))
        account.groups.push_back(
            MakeSid(SECURITY_NT_AUTHORITY.Value, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS}));
    for (gid_t gid : groups)
        account.groups.push_back(MakeSid(SECURITY_UNIX_AUTHORITY.Value, {2, static_cast<DWORD>(gid)}));
    return account;
}

WindowsAccount CurrentAccount() {
    // A size of 0 asks for the number of groups only. The max turns a failure's -1 into 0 before
    // it becomes an unsigned size.
    std::vector<gid_t> supplementary(static_cast<std::size_t>(std::max(getgroups(0, nullptr), 0)));
    const int count = getgroups(static_cast<int>(supplementary.size()), supplementary.data());
    // Keeps just the entries really filled in; after a failure the list is empty and the effective
    // group alone remains.
    supplementary.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
    return AccountOf(geteuid(), getegid(), supplementary);
}

} // namespace host::security
