// The shape of an application object as the class library gives it: one object per program, whose
// start-up operation runs first and decides whether the program goes on. This program has no window
// and no message loop, so only the start-up and the end remain.
#pragma once

#include "host/base/WinTypes.h"

class CWinApp {
public:
    CWinApp();
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // The start-up: FALSE ends the program at once (after ExitInstance).
    virtual host::BOOL InitInstance() { return host::TRUE; }
    // The end; answers the program's exit code.
    virtual int ExitInstance() { return 0; }

    host::HINSTANCE m_hInstance = nullptr;
    host::LPSTR m_lpCmdLine = nullptr; // the command line without the program name
};

// The one application object of the program, set by its constructor.
CWinApp* AfxGetApp();

// What the class library's entry does with the application object: fill in the instance and the
// command line, run the start-up and, since no window follows here, end. Answers the exit code.
int AfxWinMain(host::HINSTANCE instance, host::LPSTR commandLine);
