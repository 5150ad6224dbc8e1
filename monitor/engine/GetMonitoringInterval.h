// The status poll interval configured for a printer's driver.
#pragma once

class CPrinterProfile;

// Seconds between polls: the number before the first comma of "NetworkMonitoringTimer" (network) or
// "LocalMonitoringTimer" under the profile's driver key (HKEY_LOCAL_MACHINE); when the value is missing or
// empty, the number of string 1340 of the resource library, tripled for the network. -1 when the string
// cannot be loaded or the number is 0.
int GetMonitoringInterval(const CPrinterProfile* profile, int network);
