// The watcher as the tests run it: started in the test's own root, its port read from its first line,
// its pages fetched and their samples looked up.
#pragma once

#include "testing/ChildProcess.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orbtest {

class WatcherProcess {
public:
    // Starts orbwatch listening on a port of the system's choice, with `arguments` besides.
    explicit WatcherProcess(const std::vector<std::string>& arguments);

    bool serving() const { return port_ > 0; }
    int port() const { return port_; }
    pid_t pid() const { return process_->pid(); }
    ChildProcess& process() { return *process_; }
    // The /metrics page in the Prometheus text format; empty when it does not answer.
    std::string Metrics();

private:
    std::unique_ptr<ChildProcess> process_;
    int port_ = 0;
};

// The value of the sample of `family` whose labels begin with printer="PRINTER" (and then `more`,
// such as ",tray=\"1\""); nullopt when the page has none.
std::optional<std::string> SampleOf(const std::string& metrics, const std::string& family,
                                    const std::string& printer, const std::string& more = {});
// Every printer's value of `family`, by printer label.
std::map<std::string, std::string> SamplesOf(const std::string& metrics, const std::string& family);

} // namespace orbtest
