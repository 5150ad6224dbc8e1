// The desktop's autostart entries mirror HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run.
//
// Windows runs each value of that key as a command line when the user logs on; a freedesktop session
// runs the entries of $XDG_CONFIG_HOME/autostart (default ~/.config/autostart). So every change of a Run
// value through this registry rewrites that installation's entries ("orb-run-<tag>-<value>.desktop",
// the tag naming the installation and user) to match the key, which stays the source of truth: string
// values whose program exists get an entry, other values none, and entries without a value go.
//
// The mirror serves the user's own installation. A self-contained one (ORB_ROOT set: the demo, tests)
// keeps off the user's desktop unless ORB_AUTOSTART=1 asks for it; its entries then run the program
// with ORB_ROOT (and ORB_USERNAME, when set) through env(1). ORB_AUTOSTART=0 turns the mirror off.
// Private to host/registry: Registry.cpp calls it where values change.
#pragma once

#include "host/registry/RegistrySqlite.h"

#include <string>

namespace host::registry {

// Whether the mirror is on and `key` of `store` is a Run key (HKEY_LOCAL_MACHINE's counts too: a needless
// resynchronisation is harmless and saves telling the stores apart).
bool IsRunKey(RegistrySqlite& store, KeyId key);

// Rewrites the autostart entries of this installation from the Run key; nothing when the mirror is off.
// Failures leave the entries as they were: the registry change itself has succeeded.
void MirrorRunKey();

// The directory the entries go to, or "" when the mirror is off. Exposed for tests.
std::string AutostartDirectory();

} // namespace host::registry
