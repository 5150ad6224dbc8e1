// Test pieces run under another Linux account in a forked child.
#include "testing/AsOtherUser.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orbtest {

// getpwuid also answers nullptr when the lookup itself fails, so a number counts as free as soon
// as no entry comes back.
uid_t UnusedUid() {
    uid_t uid = 54321;
    while (getpwuid(uid) != nullptr)
        ++uid;
    return uid;
}

std::optional<gid_t> GroupNamed(const std::string& name) {
    const group* entry = getgrnam(name.c_str());
    if (entry == nullptr)
        return std::nullopt;
    return entry->gr_gid;
}

int RunAsOtherUser(uid_t uid, const std::vector<gid_t>& groups, const std::function<int()>& body) {
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        // The order matters: once setuid has given up root, setgroups and setgid would be refused.
        // Empty `groups` removes the supplementary groups inherited from root.
        if (setgroups(groups.size(), groups.data()) != 0 || setgid(static_cast<gid_t>(uid)) != 0 ||
            setuid(uid) != 0)
            _exit(126);
        // _exit skips the atexit handlers and stdio buffers copied from the parent, which would
        // otherwise run or be written twice.
        _exit(body());
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 126)
        return -1;
    return WEXITSTATUS(status);
}

} // namespace orbtest
