// The communication library as the fleet watcher calls it: loaded once per process, its functions
// called straight from any worker thread. The library keeps each open channel apart, so calls on
// different channels run side by side; the watcher never calls on one channel from two threads.
#pragma once

#include "monitor/bidi/TwApiFunctions.h"

#include "host/base/WinTypes.h"

#include <string>

class FleetLibrary {
public:
    FleetLibrary() = default;
    // Releases the library (closing every channel) and unloads it.
    ~FleetLibrary();
    FleetLibrary(const FleetLibrary&) = delete;
    FleetLibrary& operator=(const FleetLibrary&) = delete;

    // Loads `path` (empty: "TWAPI.DLL" by name, the way the monitor finds it), resolves its fourteen
    // functions and initialises it. False with "what: why" in *error.
    bool Load(const std::string& path, std::string* error);
    const TwApiFunctionTable& functions() const { return functions_; }

private:
    host::HMODULE module_ = nullptr;
    bool initialized_ = false;
    TwApiFunctionTable functions_{};
};
