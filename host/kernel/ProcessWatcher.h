// The thread that sees watched processes end and reaps the children among them.
#pragma once

#include "host/kernel/Process.h"

#include <memory>

namespace host {

// Watches processes until they end: children are reaped (their status kept in their Process), every ending
// is noted under KernelLock and wakes the waits. Process descriptors are polled through epoll; where the
// system has none, each process is looked at every few milliseconds.
class ProcessWatcher {
public:
    // Starts watching; the watcher holds the process until it has ended.
    static void Watch(const std::shared_ptr<Process>& process);
    // The watched process with this id (running, or ended and not yet noted), or null.
    static std::shared_ptr<Process> Find(DWORD processId);
};

} // namespace host
