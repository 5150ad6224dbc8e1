/*
 * Works out the installation's directories from the environment at each call and creates them on
 * the way; a path that could not be created is still returned.
 */
#include "host/base/Root.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace host {

std::string InstallRoot() {
    std::string root;
    if (const char* env = std::getenv("ORB_ROOT"); env != nullptr && *env != '\0') {
        root = env;
    } else {
        // An empty HOME counts as missing, which gives /tmp/.local/share/orb.
        const char* home = std::getenv("HOME");
        root = std::string(home != nullptr && *home != '\0' ? home : "/tmp") + "/.local/share/orb";
    }
    std::error_code ignored;
    std::filesystem::create_directories(root, ignored);
    return root;
}

std::string RootSubdirectory(const std::string& name) {
    std::string dir = InstallRoot() + "/" + name;
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    return dir;
}

} // namespace host
