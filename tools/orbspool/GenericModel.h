// orbspool discover / add --device: a printer for a device of the communication library, with its model
// taken from the device ID and, for a printer that is none of the suite's models, a generic model profile
// under that name so that the monitor's model check passes.
#pragma once

#include <map>
#include <string>

// `orbspool discover NAME --device DEVICE [--port PORT] [--driver DRIVER]`: routes PORT (default
// "NAME:" made of letters and digits) to DEVICE, reads the device ID through TWAPI.DLL, and adds printer
// NAME. A model with a profile of its own keeps it (with --driver, or the driver whose ModelID is the
// model); any other gets the driver "Generic MODEL" and the generic profile GENERIC-xxxxxxxx.INI in the
// suite's install directory. Prints the model. 0, or 1 with "orbspool: what" on standard error.
int DiscoverPrinter(const std::string& name, std::map<std::string, std::string>& options);
