// The driver core stand-in: builds the host record of a job, loads the rendering module and the
// driver resource module, and drives a document through the rendering module's function table.
#pragma once

#include "outside/driver/DisplayList.h"
#include "outside/driver/JobDescription.h"
#include "render/DsplHost.h"
#include "render/DsplState.h"

#include <deque>
#include <memory>
#include <string>

namespace driver {

class DriverCore {
public:
    // Loads the modules of `job`; null with the reason in `error` when one cannot be loaded.
    static std::unique_ptr<DriverCore> Load(const JobDescription& job, std::string& error);
    ~DriverCore();
    DriverCore(const DriverCore&) = delete;
    DriverCore& operator=(const DriverCore&) = delete;

    // The current host record (a reset moves the document to a new one) and its block.
    DsplHost& host() { return records_.back(); }
    DsplState* state() { return host().state; }
    host::HMODULE dsplmod() const { return dsplmod_; }

    // DsplStartDoc through the export; the other entries through the block's table.
    host::LONG StartDoc();
    host::LONG StartPage(host::DWORD bands[2]);
    host::LONG EndPage();
    host::LONG MoveOrigin(host::LONG x, host::LONG y);
    host::LONG EndDoc();
    host::LONG CloseDoc();
    // DsplResetDoc with a copy of the current record changed by `changes` (job keys).
    host::LONG ResetDoc(const std::vector<std::pair<std::string, std::string>>& changes);

    // Plays one drawing command (or nop) through the table; its result.
    host::LONG PlayDrawing(const DisplayCommand& command);

    // Starts the document, plays `list` and answers 1 when every call succeeded. The first failing call
    // stops the play; a document still open is then ended with DsplEndDoc. Every call is logged.
    int Play(const DisplayList& list);
    // Plays each page of a list this many times over (for measurements), 1 by default.
    void RepeatPages(int times) { pageRepeats_ = times < 1 ? 1 : times; }

private:
    DriverCore() = default;
    host::LONG Logged(const std::string& call, host::LONG result);
    bool PlayPage(const DisplayList& list, std::size_t& at);

    JobDescription job_;
    host::HMODULE dsplmod_ = nullptr;
    host::HMODULE resources_ = nullptr;
    std::deque<DsplHost> records_; // a deque keeps earlier records where the core left them
    int pageRepeats_ = 1;
};

} // namespace driver
