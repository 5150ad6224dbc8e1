// A machine-wide installation laid out as the package lays it, in a scratch directory, for tests of
// what several Linux accounts share: ORB_ROOT unset, ORB_MACHINE_ROOT with its registry folder (0755)
// and spool (1777), ORB_RUNTIME_ROOT (1777), the running account's data in XDG_DATA_HOME. The umask
// is 022 while it lives, as a user's usually is, so that modes the code leaves to it show.
#pragma once

#include "testing/ScopedEnvironment.h"
#include "testing/TempRoot.h"

#include <functional>
#include <string>
#include <sys/types.h>

namespace orbtest {

class MachineWideLayout {
public:
    MachineWideLayout();
    ~MachineWideLayout();
    MachineWideLayout(const MachineWideLayout&) = delete;
    MachineWideLayout& operator=(const MachineWideLayout&) = delete;

    // The scratch directory (the first account's own below it in "first").
    const std::string& path() const { return scratch_.path(); }
    std::string machine() const { return scratch_.path() + "/machine"; }
    std::string runtime() const { return scratch_.path() + "/runtime"; }

    // Runs `body` in a forked child as an unused account (testing/AsOtherUser.h) with a data directory
    // of its own (XDG_DATA_HOME, HOME, ORB_USERNAME "second") and answers its exit status (-1 when it
    // did not run). Needs root.
    int RunAsSecondUser(const std::function<int()>& body);
    // Whether that account can reach the shared directories (the scratch directory's parents may be
    // closed to it); a test skips when not.
    bool SecondUserReachesIt();

private:
    TempRoot scratch_;
    ScopedEnvironment env_;
    mode_t previousMask_;
    uid_t second_;
};

} // namespace orbtest
