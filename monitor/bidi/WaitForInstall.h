// The wait for the installation program's environment check before the library is loaded.
#pragma once

#include "host/base/WinTypes.h"

// Looks for the top-level window of class "InstallExeClass" titled "Orbwatch3 Environment Check" up to
// 180 times, sleeping one step between looks while it is there. Answers 1 when it is (or went) away,
// 0 after the last attempt found it still there.
int WaitForInstall();

// The sleep between attempts, 1000 ms; tests shorten it so that a timeout takes seconds, not minutes.
void SetInstallWaitStep(host::DWORD milliseconds);
