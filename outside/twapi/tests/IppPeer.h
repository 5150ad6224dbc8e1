// CUPS's ippeveprinter as an IPP printer for the tests, with the private D-Bus and Avahi daemons it needs
// for DNS-SD, all in a private directory on a free loopback port, each ended by its process id.
#pragma once

#include "testing/ChildProcess.h"

#include <memory>
#include <string>

namespace twapitest {

class IppPeer {
public:
    // Starts the three processes; each job's print command is `script` (a /bin/sh script whose lines
    // to stderr report state changes: "STATE: +media-empty-error", "ATTR: marker-levels=40").
    IppPeer(const std::string& directory, const std::string& script);
    ~IppPeer();

    bool running() const { return answering_; }
    int port() const { return port_; }
    std::string Uri() const { return "ipp://127.0.0.1:" + std::to_string(port_) + "/ipp/print"; }
    // Prints a text job as `user` from this process: its job id, or 0.
    int PrintJob(const std::string& user, const std::string& text = "a page\n");
    // Ends the printer (it vanishes) and starts it again on the same port.
    void StopPrinter();
    bool StartPrinter();

private:
    std::string directory_;
    int port_ = 0;
    std::unique_ptr<orbtest::ChildProcess> bus_, avahi_, printer_;
    bool answering_ = false;
};

} // namespace twapitest
