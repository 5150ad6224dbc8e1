// Starting a program from its command line for the preferences.
#include "monitor/prefs/StartExe.h"

#include "monitor/bidi/CTraceScope.h"

#include "host/base/Handle.h"
#include "host/kernel/Process.h"

#include <string>
#include <vector>

int StartExe(const char* commandLine) {
    CTraceScope trace("StartExe", 0);
    TraceLine(trace, "Command line : %s\n", commandLine);
    // CreateProcessA takes a non-const command line, hence this private copy; the + 1 brings the
    // terminating NUL along.
    std::vector<char> text(commandLine, commandLine + std::char_traits<char>::length(commandLine) + 1);
    host::STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    host::PROCESS_INFORMATION process = {};
    // With no application name given, the program is the command line's first token, so a path
    // with spaces needs quotes.
    if (!host::CreateProcessA(nullptr, text.data(), nullptr, nullptr, 0, 0, nullptr, nullptr, &startup,
                              &process))
        return 0;
    // Closing these doesn't end the started program.
    host::CloseHandle(process.hThread);
    host::CloseHandle(process.hProcess);
    return 1;
}
