/*
 * Builds a scratch tree with directories shared by all accounts and a private home for each of two
 * accounts, then points the environment at the shared part and the first home. Code for the second
 * account runs in a forked child, so the variables set there do not reach the test process. Giving
 * the second home to its account needs root, as does the switch of account.
 */
#include "testing/MachineWideLayout.h"

#include "testing/AsOtherUser.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace orbtest {

namespace {

void MakeDirectory(const std::string& path, mode_t mode) {
    ::mkdir(path.c_str(), mode);
    ::chmod(path.c_str(), mode); // whatever the umask took away
}

} // namespace

MachineWideLayout::MachineWideLayout() : previousMask_(::umask(022)), second_(UnusedUid()) {
    const std::string base = scratch_.path();
    ::chmod(base.c_str(), 0755);
    MakeDirectory(machine(), 0755);
    MakeDirectory(machine() + "/registry", 0755);
    // The sticky bit lets every account create entries here but remove or rename only its own,
    // unlike the registry, which its owner alone may write.
    MakeDirectory(machine() + "/spool", 01777);
    MakeDirectory(runtime(), 01777);
    MakeDirectory(base + "/first", 0700);
    MakeDirectory(base + "/second", 0700);
    ::chown((base + "/second").c_str(), second_, second_);
    env_.Clear("ORB_ROOT");
    env_.Set("ORB_MACHINE_ROOT", machine().c_str());
    env_.Set("ORB_RUNTIME_ROOT", runtime().c_str());
    env_.Set("XDG_DATA_HOME", (base + "/first").c_str());
    env_.Set("HOME", (base + "/first").c_str());
}

MachineWideLayout::~MachineWideLayout() {
    ::umask(previousMask_);
}

int MachineWideLayout::RunAsSecondUser(const std::function<int()>& body) {
    const std::string home = scratch_.path() + "/second";
    return RunAsOtherUser(second_, {}, [&] {
        setenv("XDG_DATA_HOME", home.c_str(), 1);
        setenv("HOME", home.c_str(), 1);
        setenv("ORB_USERNAME", "second", 1);
        return body();
    });
}

bool MachineWideLayout::SecondUserReachesIt() {
    const std::string spool = machine() + "/spool";
    const std::string run = runtime();
    return RunAsSecondUser([&] {
               return ::access(spool.c_str(), W_OK | X_OK) == 0 && ::access(run.c_str(), W_OK | X_OK) == 0
                          ? 0
                          : 1;
           }) == 0;
}

} // namespace orbtest
