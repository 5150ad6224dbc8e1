// The installation root: everything one installation owns lives below it, or, in a machine-wide
// installation, what Windows keeps per machine lives in directories every user shares.
#pragma once

#include <string>

namespace host {

// The user's root directory: $ORB_ROOT, else $XDG_DATA_HOME/orb, else ~/.local/share/orb. Read on every
// call, so a test that sets ORB_ROOT sees its own machine at once. When the directory does not exist or
// is empty and the program runs from an installation (PREFIX/bin/program beside
// PREFIX/lib/orb/orb-first-start), the first start lays the user's installation from the installed
// data; otherwise, or when that fails, the directory is created empty.
std::string InstallRoot();

// The machine's shared state directory when this is a machine-wide installation: ORB_ROOT unset and
// $ORB_MACHINE_ROOT (default /var/lib/orb, made by the package) an existing directory. Empty for a
// self-contained installation, where the machine lives below the root as well.
std::string MachineRoot();

// A directory for one kind of state ("registry", "run", "spool", "drive_c" ...), created when missing:
// below the root, except in a machine-wide installation, where the machine's registry ("registry") and
// the spooler's jobs ("spool") live in MachineRoot() and the named objects, sockets and the instance
// table ("run") in $ORB_RUNTIME_ROOT (default /run/orb; MachineRoot()/run when that does not exist).
std::string RootSubdirectory(const std::string& name);

// A directory of the user's own below the root in every installation (the user's registry), created
// when missing.
std::string UserSubdirectory(const std::string& name);

} // namespace host
