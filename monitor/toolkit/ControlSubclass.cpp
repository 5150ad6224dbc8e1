// Subclassing a dialog's control by a wrapper object that passes on what it does not handle.
#include "monitor/toolkit/ControlSubclass.h"

#include "host/window/WindowApi.h"

host::WNDPROC SubclassControl(host::HWND control, void* object, host::WNDPROC proc, host::WNDPROC current) {
    if (control == nullptr)
        return current;
    auto running = reinterpret_cast<host::WNDPROC>(host::GetWindowLongPtrA(control, host::GWLP_WNDPROC));
    // The object goes in before the procedure is swapped, so the first message `proc` handles
    // already finds it. A control already running `proc` gets its object replaced too.
    host::SetWindowLongPtrA(control, host::GWLP_USERDATA, reinterpret_cast<host::LONG_PTR>(object));
    if (running == proc)
        return current;
    host::SetWindowLongPtrA(control, host::GWLP_WNDPROC, reinterpret_cast<host::LONG_PTR>(proc));
    return running;
}

void UnsubclassControl(host::HWND control, host::WNDPROC proc, host::WNDPROC previous) {
    // The wrapper may outlive its control, whose handle is then no longer a window.
    if (control == nullptr || !host::IsWindow(control))
        return;
    auto running = reinterpret_cast<host::WNDPROC>(host::GetWindowLongPtrA(control, host::GWLP_WNDPROC));
    if (running != proc)
        return;
    // The procedure goes back before the user data is cleared, so `proc` is not left running
    // without its object when `previous` is known.
    if (previous != nullptr)
        host::SetWindowLongPtrA(control, host::GWLP_WNDPROC, reinterpret_cast<host::LONG_PTR>(previous));
    host::SetWindowLongPtrA(control, host::GWLP_USERDATA, 0);
}

void* SubclassUserData(host::HWND control) {
    return reinterpret_cast<void*>(host::GetWindowLongPtrA(control, host::GWLP_USERDATA));
}

host::LRESULT CallPrevious(host::WNDPROC previous, host::HWND control, host::UINT msg, host::WPARAM wParam,
                           host::LPARAM lParam) {
    if (previous == nullptr)
        return host::DefWindowProcA(control, msg, wParam, lParam);
    // A procedure read with GetWindowLongPtrA may be a special handle, not an address, so it must
    // go through CallWindowProcA.
    return host::CallWindowProcA(previous, control, msg, wParam, lParam);
}
