// What the fleet watcher polls: the installation's spooler printers, or those named, and the devices
// listed in a file, looked up anew on every rescan so that printers added later are picked up.
#pragma once

#include <string>
#include <vector>

struct PrinterTarget {
    std::string name;   // the label: the spooler printer, or the port of a listed device (system code page)
    std::string port;   // the printer's port (a listed device: its own name)
    std::string driver; // the spooler printer's driver; empty for a listed device

    bool operator==(const PrinterTarget&) const = default;
};

// The printers to watch now, in name order without duplicates: every spooler printer of the
// installation when `names` is empty and there is no device file, else the spooler printers named in
// `names` that exist, and the ports listed in `deviceFile` (one a line; blank lines and lines starting
// with '#' are passed over). A device file that cannot be read adds nothing.
std::vector<PrinterTarget> CurrentTargets(const std::vector<std::string>& names,
                                          const std::string& deviceFile);

// The port names of a device file's text.
std::vector<std::string> DeviceFilePorts(const std::string& text);
