// A real IPP Everywhere printer for a test: CUPS's ippeveprinter on a free loopback port, with the private
// system bus and DNS-SD daemon it insists on (dbus-daemon and avahi-daemon of the test's own, in a
// temporary directory; no system service is used). Documents it receives are kept (-k) for the test to
// inspect. All three processes are ended by their ids.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace orbtest {

class IppEvePrinter {
public:
    // `arguments` go to ippeveprinter before its name (e.g. {"-f", "application/pdf"}, {"-c", script}).
    explicit IppEvePrinter(const std::vector<std::string>& arguments = {});
    ~IppEvePrinter();
    IppEvePrinter(const IppEvePrinter&) = delete;
    IppEvePrinter& operator=(const IppEvePrinter&) = delete;

    // Whether it answers (its programs may be missing from the machine).
    bool running() const { return printer_ > 0; }
    int port() const { return port_; }
    // "ipp://localhost:PORT/ipp/print".
    std::string uri() const;
    // The documents it kept, oldest first, once `count` of them are there or `seconds` passed.
    std::vector<std::string> KeptDocuments(std::size_t count = 1, int seconds = 30) const;
    std::string Log() const;

private:
    pid_t Spawn(const std::vector<std::string>& argv, const std::string& log) const;

    std::string directory_;
    int port_ = 0;
    pid_t bus_ = -1, avahi_ = -1, printer_ = -1;
};

} // namespace orbtest
