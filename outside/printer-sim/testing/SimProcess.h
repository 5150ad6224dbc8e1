// Tests' handle on a running orbsim: started in the test's own root, ended by its process id.
#pragma once

#include "host/kernel/KernelTypes.h"

#include <string>
#include <vector>

namespace orbtest {

class SimProcess {
public:
    // Starts `orbsim run DEVICE ARGS...` and waits (up to 10 s) until it answers.
    SimProcess(std::string device, const std::vector<std::string>& args = {});
    // Ends exactly the process this object started.
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    bool running() const { return answering_; }
    const std::string& device() const { return device_; }
    // Changes settings of the printer; true when it took every one.
    bool Set(const std::vector<std::string>& assignments);
    // The printer's settings as "KEY=VALUE" lines.
    std::string State();
    void Stop();

private:
    std::string device_;
    host::HANDLE process_ = nullptr;
    bool answering_ = false;
};

// Routes port `port` of the library to device `device`, and (when printer is not empty) makes a
// spooler printer `printer` (driver "ORB Driver") on that port.
void RouteToSim(const std::string& port, const std::string& device, const std::string& printer = {});

} // namespace orbtest
