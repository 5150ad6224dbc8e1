// Runs a piece of a test in a forked child that has dropped to another Linux account (an unused uid,
// with the groups given), and answers its exit status: the account's rights checked for real, without
// creating any user or group on the machine. Needs root; a test without it skips.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace orbtest {

// A uid that names no account on this machine (the first free one from 54321 up).
uid_t UnusedUid();

// The gid of a group by name, when the machine has it.
std::optional<gid_t> GroupNamed(const std::string& name);

// Forks; the child sets the supplementary groups, then gid and uid to `uid`, runs `body` and exits with
// its answer (0 to 125). The parent answers that status, or -1 when the child did not end normally or
// could not drop its rights (126).
int RunAsOtherUser(uid_t uid, const std::vector<gid_t>& groups, const std::function<int()>& body);

} // namespace orbtest
