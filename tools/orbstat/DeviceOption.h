// orbstat --device DEVICE: a printer shown straight from its device setting ("snmp:127.0.0.1:16161/public",
// "ipp://host/ipp/print", "orbsim:NAME"), without a spooler printer of its own.
#pragma once

#include <string>

// A spooler printer and a port of the communication library that exist only while orbstat runs, so that
// the status thread reads the device as it reads any printer; both are removed when this goes.
class TransientDevicePrinter {
public:
    explicit TransientDevicePrinter(const std::string& device);
    ~TransientDevicePrinter();
    TransientDevicePrinter(const TransientDevicePrinter&) = delete;
    TransientDevicePrinter& operator=(const TransientDevicePrinter&) = delete;

    bool ok() const { return ok_; }
    const std::string& printer() const { return printer_; }
    const std::string& port() const { return port_; }

private:
    std::string printer_;
    std::string port_;
    bool ok_ = false;
};

// The communication library's state text of the last status of the device behind `port` (what chose
// the status number and the printer's own words); empty when it has none.
std::string DeviceStateText(const std::string& port);
