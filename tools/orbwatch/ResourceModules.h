// The models' resource libraries, loaded as data once per path and shared by every printer of that
// model: a fleet of one model keeps one copy of its texts.
#pragma once

#include "host/base/WinTypes.h"

#include <string>

// The resource library at `path`, loaded as data on first use and kept until the program ends; null
// for an empty path or a file that cannot be loaded. Safe from any thread.
host::HMODULE SharedResourceModule(const std::string& path);
