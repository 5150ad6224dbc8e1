// orbmon: the status monitor program.
#include "host/base/module/Module.h"
#include "host/kernel/CommandLine.h"
#include "monitor/startup/OrbMain.h"

int main() {
    // The text behind the program name, as the graphical entry receives it.
    OrbMain(host::GetModuleHandleA(nullptr), host::SkipProgramName(host::GetCommandLineA()));
    return 0;
}
