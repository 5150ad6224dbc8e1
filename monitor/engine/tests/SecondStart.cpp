// A second start of orbmon in miniature: builds the profile of a printer and runs the monitor
// controller's start, then writes its answer ("startup N") and ends.
//
//   engine_second_start PRINTER PORT MODE
#include "monitor/engine/CMonitor.h"
#include "monitor/startup/CPrinterProfile.h"

#include "host/base/SystemInfo.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 4)
        return 2;
    CPrinterProfile profile;
    std::snprintf(profile.m_szPrinterName, sizeof profile.m_szPrinterName, "%s", argv[1]);
    std::snprintf(profile.m_szPortName, sizeof profile.m_szPortName, "%s", argv[2]);
    host::DWORD size = sizeof profile.m_szUserName;
    host::GetUserNameA(profile.m_szUserName, &size);
    CMonitor monitor(&profile);
    const int started = monitor.Startup(std::atoi(argv[3]));
    std::printf("startup %d\n", started);
    std::fflush(stdout);
    return 0;
}
