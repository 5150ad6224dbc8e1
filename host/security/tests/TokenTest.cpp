// The process's token as Windows answers it, for real Linux accounts: root, members of the groups that
// administer printing, and plain users, each in a forked child that dropped to an unused uid.
#include "host/security/Security.h"

#include "host/base/Handle.h"
#include "host/base/LastError.h"
#include "host/kernel/Process.h"
#include "testing/AsOtherUser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

using namespace host;

// What the child reports in its exit status.
enum : int { kAdministrator = 1, kUser = 2, kProtocolKept = 4, kOwnUserSid = 8 };

// Builds S-1-5-32-544 through the public API and compares with it, so the check does not depend on
// how the token code makes its own SIDs.
bool IsAdministratorsSid(PSID sid) {
    PSID admins = nullptr;
    AllocateAndInitializeSid(&SECURITY_NT_AUTHORITY, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0,
                             0, 0, 0, 0, &admins);
    const bool equal = EqualSid(sid, admins) != FALSE;
    FreeSid(admins);
    return equal;
}

// Asks the token the way a Windows program does and reports what it holds.
int InspectToken() {
    // Bits are added as checks succeed. An early return of 0 drops them all, which the caller sees
    // as a missing kUser, kProtocolKept and kOwnUserSid.
    int report = 0;
    HANDLE token = nullptr;
    // No thread impersonates: the thread token is refused with ERROR_NO_TOKEN, the process's is given.
    const bool noThreadToken =
        !OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token) && GetLastError() == ERROR_NO_TOKEN;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return 0;
    UniqueHandle owned(token);
    DWORD size = 0;
    // The size query must fail, give the right error and report more than the bare structure,
    // since the SIDs lie behind the entries. The call comes first in the condition because
    // GetLastError and `size` depend on it.
    const bool sizeQuery = !GetTokenInformation(token, TokenGroups, nullptr, 0, &size) &&
                           GetLastError() == ERROR_INSUFFICIENT_BUFFER && size > sizeof(TOKEN_GROUPS);
    std::vector<BYTE> buffer(size);
    if (!GetTokenInformation(token, TokenGroups, buffer.data(), size, &size))
        return 0;
    const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(buffer.data());
    BOOL member = FALSE;
    PSID admins = nullptr, users = nullptr;
    AllocateAndInitializeSid(&SECURITY_NT_AUTHORITY, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0,
                             0, 0, 0, 0, &admins);
    AllocateAndInitializeSid(&SECURITY_NT_AUTHORITY, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS, 0, 0,
                             0, 0, 0, 0, &users);
    bool listed = false;
    for (DWORD i = 0; i < groups->GroupCount; ++i) {
        // Every SID lies inside the buffer that was returned.
        const auto* sid = static_cast<const BYTE*>(groups->Groups[i].Sid);
        // Checks both ends: the SID may not start before the buffer, nor may its last byte lie
        // beyond it.
        if (sid < buffer.data() || sid + GetLengthSid(groups->Groups[i].Sid) > buffer.data() + buffer.size())
            return 0;
        // Remembers whether any entry was the Administrators SID, for comparison with the
        // membership check after the loop.
        listed = listed || IsAdministratorsSid(groups->Groups[i].Sid);
    }
    // CheckTokenMembership agrees with the list.
    if (CheckTokenMembership(nullptr, admins, &member) && (member != FALSE) == listed && listed)
        report |= kAdministrator;
    // Passes the opened token, where the check before it passed null, so both ways of naming the
    // token are exercised.
    if (CheckTokenMembership(token, users, &member) && member)
        report |= kUser;
    FreeSid(admins);
    FreeSid(users);
    if (noThreadToken && sizeQuery)
        report |= kProtocolKept;

    DWORD userSize = 0;
    // Expected to fail; it is called only for the size it leaves in `userSize`.
    GetTokenInformation(token, TokenUser, nullptr, 0, &userSize);
    std::vector<BYTE> userBuffer(userSize);
    if (GetTokenInformation(token, TokenUser, userBuffer.data(), userSize, &userSize)) {
        const auto* user = static_cast<const SID*>(reinterpret_cast<const TOKEN_USER*>(userBuffer.data())->User.Sid);
        // Expects S-1-22-1-uid: 22 in the last authority byte, then the sub-authorities 1 and the
        // uid. geteuid runs in the same process as the token call, so in a child it gives the uid
        // the child dropped to.
        if (user->IdentifierAuthority.Value[5] == 22 && user->SubAuthorityCount == 2 && user->SubAuthority[0] == 1 &&
            user->SubAuthority[1] == static_cast<DWORD>(geteuid()))
            report |= kOwnUserSid;
    }
    return report;
}

TEST(Token, AdministratorsAreRootAndTheGroupsThatAdministerPrintingOthersAreUsers) {
    if (geteuid() != 0)
        GTEST_SKIP() << "dropping to other accounts needs root";
    // The non-root cases share this one uid, so only their groups can make their results differ.
    const uid_t plain = orbtest::UnusedUid();
    struct Case {
        const char* who;
        const char* group; // the account is a member of this group (none: no supplementary group)
        bool administrator;
    } const cases[] = {
        {"root", nullptr, true},
        {"a member of lpadmin", "lpadmin", true},
        {"a member of sudo", "sudo", true},
        {"a member of another group", "users", false},
        {"a plain user", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        int report = 0;
        // Root is inspected directly in the test process, without a child. Its groups do not
        // matter, because uid 0 alone makes it an administrator.
        if (std::strcmp(c.who, "root") == 0) {
            report = InspectToken();
        } else {
            std::vector<gid_t> groups;
            if (c.group != nullptr) {
                // Not every machine has each of these groups; a missing one leaves out its case
                // instead of failing the test.
                const auto gid = orbtest::GroupNamed(c.group);
                if (!gid) {
                    std::printf("no group %s on this machine: case left out\n", c.group);
                    continue;
                }
                groups.push_back(*gid);
            }
            report = orbtest::RunAsOtherUser(plain, groups, InspectToken);
        }
        // This has to stop the test before the bits are read: a negative value such as -1 has
        // every bit set and would pass the mask checks below.
        ASSERT_GE(report, 0) << "the child did not run";
        // A report of 0 would satisfy this line for the non-administrators; the kUser check that
        // follows catches it.
        EXPECT_EQ((report & kAdministrator) != 0, c.administrator);
        EXPECT_NE(report & kUser, 0) << "everyone is in Users";
        EXPECT_NE(report & kProtocolKept, 0) << "thread token or size query answered unlike Windows";
        EXPECT_NE(report & kOwnUserSid, 0) << "the token's user is not S-1-22-1-uid";
    }
}

TEST(Token, BadArgumentsFailWithWindowsErrors) {
    DWORD size = 0;
    // The handle is checked before anything else, so the null buffer does not turn this into
    // ERROR_INSUFFICIENT_BUFFER.
    EXPECT_FALSE(GetTokenInformation(reinterpret_cast<HANDLE>(0x7ffc), TokenGroups, nullptr, 0, &size));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    UniqueHandle owned(token);
    // The token is valid here and 29 is neither TokenUser nor TokenGroups, so the class check must
    // answer, ahead of the buffer check.
    EXPECT_FALSE(GetTokenInformation(token, static_cast<TOKEN_INFORMATION_CLASS>(29), nullptr, 0, &size));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // A buffer one byte short is refused and told the size.
    GetTokenInformation(token, TokenGroups, nullptr, 0, &size);
    std::vector<BYTE> buffer(size - 1);
    DWORD needed = 0;
    EXPECT_FALSE(GetTokenInformation(token, TokenGroups, buffer.data(), size - 1, &needed));
    // A separate variable receives the second answer, so it can be compared with the size from the
    // first query.
    EXPECT_EQ(needed, size);
    PSID sid = nullptr;
    // Nine is one more than the eight sub-authorities the function accepts.
    EXPECT_FALSE(AllocateAndInitializeSid(&SECURITY_NT_AUTHORITY, 9, 0, 0, 0, 0, 0, 0, 0, 0, &sid));
    // Any value but the one from GetCurrentProcess is refused before `token` is written.
    EXPECT_FALSE(OpenProcessToken(reinterpret_cast<HANDLE>(0x1234), TOKEN_QUERY, &token));
}

} // namespace
