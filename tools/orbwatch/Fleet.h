// The watched printers and the workers that poll them: each printer is due at its own interval, a
// bounded pool of workers takes the due ones, and a printer that is slow to answer holds one worker
// only, so the others are polled on time while fewer printers than workers hang.
#pragma once

#include "tools/orbwatch/FleetLibrary.h"
#include "tools/orbwatch/WatchedPrinter.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

class Fleet {
public:
    // Starts `workers` (at least 1) workers polling through `library`; `intervalMs` above 0 replaces
    // every printer's configured interval.
    Fleet(const FleetLibrary& library, int workers, int intervalMs);
    // Stop, waiting for every worker.
    ~Fleet();
    Fleet(const Fleet&) = delete;
    Fleet& operator=(const Fleet&) = delete;

    // Makes the watched printers those of `targets`: a new one (or one whose port or driver changed)
    // is polled at once, one no longer named is dropped after its poll in progress.
    void Update(const std::vector<PrinterTarget>& targets);
    // Every watched printer's latest view, in name order.
    std::vector<PrinterSnapshot> Snapshots() const;
    // Asks the workers to end: true when every one ended within `wait` (they are then joined), false
    // when some are still inside a library call (they are left to end with the process).
    bool Stop(std::chrono::milliseconds wait);

private:
    using Clock = std::chrono::steady_clock;
    struct Due {
        Clock::time_point when;
        std::shared_ptr<WatchedPrinter> printer;
        bool operator>(const Due& other) const { return when > other.when; }
    };

    void Work();

    const FleetLibrary& library_;
    const int intervalMs_;
    mutable std::mutex lock_; // guards everything below
    std::condition_variable wake_;
    std::condition_variable ended_;
    std::map<std::string, std::shared_ptr<WatchedPrinter>> printers_;
    std::priority_queue<Due, std::vector<Due>, std::greater<>> queue_;
    bool stopping_ = false;
    int running_ = 0;
    std::vector<std::thread> workers_;
};
