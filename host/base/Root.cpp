// Where an installation's state lives: the user's root, the machine-wide root and the first start.
#include "host/base/Root.h"

#include "host/base/module/ModuleSearch.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace host {

namespace {

namespace fs = std::filesystem;

std::string Setting(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool IsDirectory(const std::string& path) {
    std::error_code ignored;
    return !path.empty() && fs::is_directory(path, ignored);
}

std::string EnsureDirectory(const std::string& dir) {
    std::error_code ignored;
    fs::create_directories(dir, ignored);
    return dir;
}

// The installation's first-start step: an installed program lives in PREFIX/bin, the step in
// PREFIX/lib/orb. Empty for a program elsewhere (a build tree), which has none. The program's place does
// not change while it runs, so it is looked up once.
const std::string& FirstStartStep() {
    static const std::string step = [] {
        std::string path = ProgramDirectory() + "/../lib/orb/orb-first-start";
        return ::access(path.c_str(), X_OK) == 0 ? path : std::string{};
    }();
    return step;
}

// Whether `root` holds no installation yet: missing, or an empty directory (as mktemp -d leaves it).
bool HoldsNoInstallation(const std::string& root) {
    std::error_code error;
    if (!fs::exists(root, error))
        return !error;
    return fs::is_directory(root, error) && fs::is_empty(root, error) && !error;
}

// Runs the first-start step for `root` and waits for it.
void RunFirstStart(const std::string& step, const std::string& root, bool userPartOnly) {
    std::vector<std::string> words = {step};
    if (userPartOnly)
        words.emplace_back("--user");
    words.push_back(root);
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawn(&child, step.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return;
    int status = 0;
    while (::waitpid(child, &status, 0) == -1 && errno == EINTR) {
    }
}

} // namespace

std::string MachineRoot() {
    if (!Setting("ORB_ROOT").empty())
        return {};
    std::string machine = Setting("ORB_MACHINE_ROOT");
    if (machine.empty())
        machine = "/var/lib/orb";
    return IsDirectory(machine) ? machine : std::string{};
}

std::string InstallRoot() {
    std::string root = Setting("ORB_ROOT");
    if (root.empty()) {
        const std::string data = Setting("XDG_DATA_HOME");
        // A relative XDG_DATA_HOME is invalid and ignored, as the XDG base directory rules ask.
        if (!data.empty() && data[0] == '/') {
            root = data + "/orb";
        } else {
            const std::string home = Setting("HOME");
            root = (home.empty() ? std::string("/tmp") : home) + "/.local/share/orb";
        }
    }
    if (const std::string& step = FirstStartStep(); !step.empty() && HoldsNoInstallation(root))
        RunFirstStart(step, root, !MachineRoot().empty());
    return EnsureDirectory(root);
}

std::string RootSubdirectory(const std::string& name) {
    if (const std::string machine = MachineRoot(); !machine.empty()) {
        if (name == "registry" || name == "spool")
            return EnsureDirectory(machine + "/" + name);
        if (name == "run") {
            std::string runtime = Setting("ORB_RUNTIME_ROOT");
            if (runtime.empty())
                runtime = "/run/orb";
            return IsDirectory(runtime) ? runtime : EnsureDirectory(machine + "/run");
        }
    }
    return UserSubdirectory(name);
}

std::string UserSubdirectory(const std::string& name) {
    return EnsureDirectory(InstallRoot() + "/" + name);
}

} // namespace host
