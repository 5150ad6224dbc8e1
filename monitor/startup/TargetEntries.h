// Target entries: the per-user registry keys of the monitored printers, with their settings.
#pragma once

#include "host/base/WinTypes.h"

inline constexpr const char* kLocalTargetList = "software\\NORVA\\ORB3\\ORBData\\NVLTarget";
inline constexpr const char* kNetworkTargetList = "software\\NORVA\\ORB3\\ORBData\\NVNTarget";

// The printer's entry (by printer name; by port name in the network list when the printer name is
// empty): 1 it exists, 2 it was created (import the initial settings next), 0 failure.
int GetTargetKey(const char* printer, const char* port, const char* model, char* keyPath, host::DWORD size);
// 0 found (keyPath set), 1 not found, 4 the list key cannot be opened.
int FindTarget(const char* name, host::BOOL networkList, char* keyPath, host::DWORD size);
// 0 created; 1 "Setting" does not read back 0; 2 "Name" cannot be written; 3 no subkey can be made;
// 4 the list key cannot be made.
int CreateTarget(const char* name, char* keyPath, host::DWORD size);
// Removes the entries whose printer is gone: 0, or -1 when a list key cannot be opened.
int PruneTargets();
// Deletes a key of HKEY_CURRENT_USER with all its subkeys: 0 or -1.
int DeleteKeyTree(const char* keyPath);
// Copies the model's initial settings into a new entry: 0 the notification items were imported,
// 4 they were not, 1 the entry cannot be opened.
int ImportInitialSettings(const char* profileFile, const char* model, const char* keyPath);
