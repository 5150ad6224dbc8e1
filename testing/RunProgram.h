// Runs a program of the suite from a test, without a shell, and collects what it writes.
#pragma once

#include <string>
#include <vector>

namespace orbtest {

struct ProgramRun {
    int exitCode = -1; // -1 when it could not start or ended by a signal
    std::string out;
    std::string err;
};

// Runs program with these arguments in this process's environment and waits for it.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments);

} // namespace orbtest
