// Choosing the X11 presenter when DISPLAY names a server (unless ORB_DISPLAY is "none").
#include "host/display/Display.h"

#include "host/display/X11Presenter.h"
#include "host/gdi/WindowSurfaces.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace host {
namespace {

std::shared_ptr<X11Presenter>& Current() {
    // The pointer is never deleted, so this reference outlives static destruction and the
    // presenter's destructor, which joins the event thread, does not run at exit.
    static auto* presenter = new std::shared_ptr<X11Presenter>;
    return *presenter;
}

void ShowDrawn(HWND topLevel) {
    if (auto& presenter = Current())
        presenter->Show(topLevel);
}

} // namespace

bool SelectDisplayPresenter() {
    static std::once_flag once;
    // An attempt that returns early also uses up the flag: setting DISPLAY afterwards changes
    // nothing, and later calls keep returning false.
    std::call_once(once, [] {
        const char* display = std::getenv("DISPLAY");
        const char* wanted = std::getenv("ORB_DISPLAY");
        if (display == nullptr || *display == '\0' || (wanted != nullptr && std::strcmp(wanted, "none") == 0))
            return;
        auto presenter = X11Presenter::Open(display);
        if (!presenter)
            return;
        // Stored before the observer is set, because ShowDrawn drops a drawing while Current() is
        // null.
        Current() = presenter;
        SetPresenter(presenter);
        WindowSurfaces::Instance().SetObserver(&ShowDrawn);
    });
    return Current() != nullptr;
}

} // namespace host
