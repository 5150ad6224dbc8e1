// The resident helper program N_ORBIC1.EXE: where it is, restarting it, and cleaning up after it.
#pragma once

#include "host/base/WinTypes.h"

inline constexpr const char* kRunKey = "software\\Microsoft\\Windows\\CurrentVersion\\Run";

// A driver's string value of HKEY_LOCAL_MACHINE "software\NORVA\ORB3\Driver\<driver>" (the model's
// driver when none is given): 1 read, 0 not.
int ReadDriverValue(char* value, host::DWORD size, const char* valueName, const char* driver,
                    const char* model);
// A program of the driver: the driver value of that name when it names an existing file, else the
// default file in the install directory; the path found is written back to the value. 1 found, 0 not.
int LocateProgram(char* path, host::DWORD size, const char* valueName, const char* defaultFile,
                  const char* driver, const char* model);
// LocateProgram with "N_SICN" and "N_ORBIC1.EXE".
int FindHelperProgram(char* path, host::DWORD size, const char* driver, const char* model);
// Starts again the helpers of all printers in the user's Run key whose entry runs N_ORBIC1.EXE.
void RestartResidentHelpers();
// Deletes the model's command files "N_L*.tmp" in the system directory and their Run values (every
// model's when none is given): 1, or 0 when the system directory cannot be used.
int RemoveStaleCommandFiles(const char* model);
