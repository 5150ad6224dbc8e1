// orbmon: the status monitor program.
#include "host/base/module/Module.h"
#include "host/kernel/CommandLine.h"
#include "monitor/startup/OrbMain.h"
#include "monitor/startup/ShellCommandLine.h"

int main() {
    // Started from a shell, the typed arguments become the text as orbmon's options read it.
    host::SetCommandLineRebuild(RebuildOrbmonCommandLine);
    // The text behind the program name, as the graphical entry receives it.
    OrbMain(host::GetModuleHandleA(nullptr), host::SkipProgramName(host::GetCommandLineA()));
    return 0;
}
