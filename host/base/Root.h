// The installation root: everything one installation owns lives below it.
#pragma once

#include <string>

namespace host {

// The root directory: $ORB_ROOT, else ~/.local/share/orb. Read on every call, so a test that sets
// ORB_ROOT sees its own machine at once. The directory is created when missing.
std::string InstallRoot();

// A directory below the root ("registry", "run", "spool", "drive_c" ...), created when missing.
std::string RootSubdirectory(const std::string& name);

} // namespace host
