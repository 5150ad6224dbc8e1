// The simulated printer: serves the library's connections, plays its scenario and prints its spooler jobs.
//
// One thread, one loop: wait for a readable connection or the next timed event, then serve. A peer
// that sends garbage or stalls inside a frame is dropped; it never stops the printer.
#pragma once

#include "outside/printer-sim/JobPrinter.h"
#include "outside/printer-sim/PrinterState.h"
#include "outside/printer-sim/Scenario.h"

#include "host/ipc/LocalSocket.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orbsim {

class SimPrinter {
public:
    using Clock = std::chrono::steady_clock;

    SimPrinter(std::string device, PrinterState state);
    ~SimPrinter();

    // Plays a scenario from its first step.
    void SetScenario(Scenario scenario);
    // Prints the jobs the spooler queues for this spooler printer.
    void SetSpoolerPrinter(std::string printer);
    // Starts listening; false with the reason in *error.
    bool Listen(std::string* error);
    // Serves until Stop (from a signal handler: the flag only) or forever.
    void Run(const volatile bool* stop);
    // One round: waits at most maxWaitMs for something to do, then does it.
    void Serve(int maxWaitMs);

    const PrinterState& state() const { return state_; }

private:
    struct Client {
        host::LocalStream stream;
        std::string pending; // bytes of frames not yet complete
        bool attached = false;
        std::uint32_t channel = 0;
        Clock::time_point frameStarted;
    };

    void Accept();
    // Reads what a client sent; false when it is to be dropped.
    bool Receive(Client& client);
    bool Handle(Client& client, std::uint8_t kind, const std::string& body);
    void HandleCommandBytes(Client& client, const std::string& bytes);
    void PlayScenario(Clock::time_point now);
    void ApplyStep(std::size_t index);
    std::string Describe() const;

    std::string device_;
    PrinterState state_;
    host::LocalListener listener_;
    std::vector<std::unique_ptr<Client>> clients_;
    Scenario scenario_;
    bool playing_ = false;
    std::unique_ptr<JobPrinter> jobs_;
    long statusAnswers_ = 0; // status blocks handed out, for soak tests that count notices
    std::size_t step_ = 0;
    Clock::time_point stepEnds_;
};

} // namespace orbsim
