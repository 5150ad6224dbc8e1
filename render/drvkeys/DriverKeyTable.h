// The numbered keys of the driver configuration file: callers name a key by its number.
#pragma once

#include "host/base/WinTypes.h"

namespace drvkeys {

// The section of the driver configuration file that names the driver's modules.
inline constexpr const char* kDriverKeySection = "User Mode Printer Driver Information";

// The numbers of the keys this system reads.
inline constexpr host::WORD kSplResourceModule = 1;
inline constexpr host::WORD kIMMDModule = 27;
inline constexpr host::WORD kOutputModuleI = 34;

inline constexpr host::WORD kLastDriverKey = 109;

// The key name of a number, or null for 0, the numbers without a name, and any number above 109.
const char* DriverKeyName(host::WORD number);

} // namespace drvkeys
