// One printer of the fleet: it connects through the communication library the way the monitor's status
// thread does (device ID and model, the status channel), polls its status, decodes each block with the
// monitor's status model and keeps the latest view for the exposition.
#pragma once

#include "tools/orbstat/StatusText.h"
#include "tools/orbwatch/PrinterTargets.h"

#include "monitor/bidi/TwApiFunctions.h"
#include "monitor/startup/CPrinterProfile.h"
#include "monitor/status/CStatusInfo.h"

#include <chrono>
#include <mutex>
#include <string>

// How the last poll of a printer went (the "communication" of the exposition).
enum class Communication {
    kOk = 0,         // a status block was read and decoded
    kStarting = 1,   // not polled yet
    kNoStatus = 2,   // the printer answered without a status (none now, or a block the model rejects)
    kError = 3,      // the library could not reach the printer (its negative result is kept)
    kOtherModel = 4, // the printer reports another model than it did when first reached
};

// What the exposition shows of one printer at one moment.
struct PrinterSnapshot {
    StatusView view;
    Communication communication = Communication::kStarting;
    std::chrono::system_clock::time_point lastGood{}; // the epoch until a status was decoded
    long long polls = 0;
    long long failures = 0; // polls that ended in kError
    int intervalMs = 0;
};

class WatchedPrinter {
public:
    // `intervalMs` above 0 replaces the printer's configured interval.
    WatchedPrinter(PrinterTarget target, int intervalMs);
    // Closes the status channel.
    ~WatchedPrinter();
    WatchedPrinter(const WatchedPrinter&) = delete;
    WatchedPrinter& operator=(const WatchedPrinter&) = delete;

    // One round: connects when not connected, then reads one status. Called by one thread at a time.
    void Poll(const TwApiFunctionTable& library);
    // Time to the next round: the configured interval ("LocalMonitoringTimer" or
    // "NetworkMonitoringTimer" of the driver key, else the resource library's), or the one given.
    std::chrono::milliseconds Interval() const;
    const PrinterTarget& target() const { return target_; }
    PrinterSnapshot Snapshot() const;

private:
    // Device ID, model, channel list, status channel: true with the channel open; false with the
    // failure stored.
    bool Connect(const TwApiFunctionTable& library);
    // Builds the profile and the status model of `model` on first contact.
    void Identify(const std::string& model);
    void ReadStatus(const TwApiFunctionTable& library);
    // Stores an internal status (no block) with the library's result.
    void StoreInternal(int option, int result, Communication communication);
    void Store(CStatusObject& object, int result, Communication communication);
    int FailureOption() const;

    const PrinterTarget target_;
    const int fixedIntervalMs_;
    CPrinterProfile profile_;
    CStatusInfo statusInfo_;
    host::HMODULE resources_ = nullptr;
    std::string model_; // from the device ID at first contact
    bool confirmSupport_ = false;
    int configuredIntervalMs_;
    int handle_ = -1;
    const TwApiFunctionTable* library_ = nullptr; // the one the channel was opened with

    mutable std::mutex lock_; // guards snapshot_: the pollers write it, the server reads it
    PrinterSnapshot snapshot_;
};
