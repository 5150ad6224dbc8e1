// Starting a program from its command line, as the preferences do for the resident helper and the
// communication library's setup program.
#pragma once

// Starts the command line (no inherited handles, this process's environment and directory) and
// closes the handles at once: 1 started, 0 not.
int StartExe(const char* commandLine);
