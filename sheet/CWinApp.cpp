// The application object's frame: the one object per program and the entry that runs its start-up.
#include "sheet/CWinApp.h"

#include <cassert>

namespace {
CWinApp* theApplication = nullptr;
} // namespace

CWinApp::CWinApp() {
    assert(theApplication == nullptr && "one application object per program");
    theApplication = this;
}

CWinApp::~CWinApp() {
    if (theApplication == this)
        theApplication = nullptr;
}

CWinApp* AfxGetApp() {
    return theApplication;
}

int AfxWinMain(host::HINSTANCE instance, host::LPSTR commandLine) {
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return 1;
    app->m_hInstance = instance;
    app->m_lpCmdLine = commandLine;
    // A start-up that answers TRUE would go on to the message loop; this program opens no window, so
    // both answers end it here.
    app->InitInstance();
    return app->ExitInstance();
}
