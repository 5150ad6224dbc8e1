// Schedules the fleet's polls on a bounded pool of workers.
#include "tools/orbwatch/Fleet.h"

Fleet::Fleet(const FleetLibrary& library, int workers, int intervalMs)
    : library_(library), intervalMs_(intervalMs) {
    std::lock_guard guard(lock_);
    for (int i = 0; i < std::max(1, workers); ++i) {
        workers_.emplace_back([this] { Work(); });
        ++running_;
    }
}

Fleet::~Fleet() {
    if (!workers_.empty())
        Stop(std::chrono::hours(1));
}

void Fleet::Update(const std::vector<PrinterTarget>& targets) {
    std::lock_guard guard(lock_);
    std::map<std::string, std::shared_ptr<WatchedPrinter>> kept;
    for (const PrinterTarget& target : targets) {
        auto it = printers_.find(target.name);
        if (it != printers_.end() && it->second->target() == target) {
            kept.emplace(target.name, std::move(it->second));
            continue;
        }
        auto printer = std::make_shared<WatchedPrinter>(target, intervalMs_);
        queue_.push(Due{Clock::now(), printer});
        kept.emplace(target.name, std::move(printer));
    }
    printers_.swap(kept); // the dropped ones leave the queue when they come due
    wake_.notify_all();
}

std::vector<PrinterSnapshot> Fleet::Snapshots() const {
    std::vector<std::shared_ptr<WatchedPrinter>> printers;
    {
        std::lock_guard guard(lock_);
        printers.reserve(printers_.size());
        for (const auto& [name, printer] : printers_)
            printers.push_back(printer);
    }
    std::vector<PrinterSnapshot> snapshots;
    snapshots.reserve(printers.size());
    for (const auto& printer : printers)
        snapshots.push_back(printer->Snapshot());
    return snapshots;
}

bool Fleet::Stop(std::chrono::milliseconds wait) {
    std::unique_lock guard(lock_);
    stopping_ = true;
    wake_.notify_all();
    const bool allEnded = ended_.wait_for(guard, wait, [this] { return running_ == 0; });
    guard.unlock();
    for (std::thread& worker : workers_) {
        if (allEnded && worker.joinable())
            worker.join();
        else if (worker.joinable())
            worker.detach();
    }
    workers_.clear();
    return allEnded;
}

void Fleet::Work() {
    std::unique_lock guard(lock_);
    for (;;) {
        if (stopping_)
            break;
        if (queue_.empty()) {
            wake_.wait(guard);
            continue;
        }
        // A copy: the queue may grow, and move its elements, while this worker waits.
        if (const Clock::time_point when = queue_.top().when; Clock::now() < when) {
            wake_.wait_until(guard, when);
            continue;
        }
        Due due = queue_.top();
        queue_.pop();
        auto it = printers_.find(due.printer->target().name);
        if (it == printers_.end() || it->second != due.printer) {
            // No longer watched: its channel is closed outside the lock.
            guard.unlock();
            due.printer.reset();
            guard.lock();
            continue;
        }
        // Another worker may take the next printer while this one waits for its answer.
        if (!queue_.empty())
            wake_.notify_one();
        guard.unlock();
        const auto started = Clock::now();
        due.printer->Poll(library_.functions());
        due.when = started + due.printer->Interval();
        guard.lock();
        queue_.push(std::move(due));
        wake_.notify_one(); // a worker waiting for a later printer may take this one sooner
    }
    --running_;
    ended_.notify_all();
}
