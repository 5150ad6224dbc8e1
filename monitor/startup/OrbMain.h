// The entry of orbmon: one start serves one printer (or stops other copies) and ends with code 0.
#pragma once

#include "host/base/WinTypes.h"

class CCommandLine;

inline constexpr const char* kOrbCaption = "NORVA Orbwatch 3";
inline constexpr const char* kNoInformationText = "No information is available for this printer.";
inline constexpr const char* kInvalidParameterText = "Invalid Parameter.";

// Runs one start from the text behind the program name. Always answers 0.
int OrbMain(host::HINSTANCE instance, const char* commandLine);

// The process-control modes: helper launch (/R), cleanup (/U) and helper restart (/C).
void RunProcessControlModes(CCommandLine& options);
