// sheetprt: prints one status sheet from the settings file named on its command line.
#include "host/base/module/Module.h"
#include "host/kernel/CommandLine.h"
#include "sheet/CSheetPrtApp.h"

namespace {
CSheetPrtApp theApp;
} // namespace

int main() {
    // The whole command line is the settings file's path: typed from a shell, its words are joined again,
    // and a path given as one quoted word arrives without quotes.
    host::SetCommandLineRebuild(host::JoinArgumentsPlain);
    // The text behind the program name, as the graphical entry receives it.
    AfxWinMain(host::GetModuleHandleA(nullptr), host::SkipProgramName(host::GetCommandLineA()));
    return 0;
}
