// The hand-over of the sharing and service settings to the communication library's setup program: where
// the program is, the command line that tells it what to change and whom to answer, the messages the
// preferences dialog waits for, and how long it waits.
#pragma once

#include "host/base/WinTypes.h"
#include "host/window/UserTypes.h"

#include <string>

// Posted to the preferences dialog by the setup program when it has finished (WM_USER+10).
inline constexpr host::UINT WM_TWAPI_SETUP_END = 1034;
// Posted to the preferences dialog by the control thread: wParam the relay command, lParam its result
// (WM_USER+11).
inline constexpr host::UINT WM_AGENT_CONTROL_RET = 1035;
// The dialog's timer that stops waiting for the setup program.
inline constexpr host::UINT_PTR kSetupWaitTimerId = 7;

// How long the dialog waits for the setup program: 45000 ms; tests shorten it.
host::UINT GetSetupWaitTime();
void SetSetupWaitTime(host::UINT milliseconds);

// The setup program's directory with a closing backslash: "InstallDir" of HKLM
// "software\NORVA\TWAPIInfo", else "Program Files\Common Files\NORVA\eTWAPI" on the Windows drive.
std::string GetTwapiSetupDirectory();
// The directory and "TWAPISetup" of the model's profile section (default "twapiset.exe").
std::string GetTwapiSetupProgram(const char* profilePath, const char* modelName);
// "PROGRAM /Act=Ch /TWP=A:NC /Ret=WM:window;1034" with " /Agt=On|Off" for an agent request (1 on, 2
// off) and " /EMS=TERM|EXE" for a service request (2 the service, 1 no service). The program is quoted
// so that a path with blanks names that file and no other.
std::string MakeTwapiSetupCommandLine(const std::string& program, host::HWND dialog, int agentRequest,
                                      int serviceRequest);
