// Window classes: RegisterClass, UnregisterClass, GetClassInfo.
#include "host/window/WindowApi.h"

#include "host/base/LastError.h"
#include "host/window/WindowApiShared.h"
#include "host/window/WindowTable.h"

#include <cstring>

namespace host {

using namespace windowapi;

// Copies the caller's structure into a new WindowClass before taking the table's lock, then looks
// the name up and adds the class under one hold of it, so two threads cannot both register the
// same name. Returns the atom from AddClassLocked, or 0 with the last error set.
ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
    // The size must match exactly and the name must be text, not an integer atom. Negative extra
    // sizes are refused because CreateWindowExA casts windowExtra to size_t, where -1 would become
    // a huge count.
    if (wc == nullptr || wc->cbSize != sizeof(WNDCLASSEXA) || wc->lpszClassName == nullptr ||
        IS_INTRESOURCE(wc->lpszClassName) || wc->lpfnWndProc == nullptr || wc->cbWndExtra < 0 ||
        wc->cbClsExtra < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto windowClass = std::make_shared<WindowClass>();
    windowClass->name = wc->lpszClassName;
    windowClass->style = wc->style;
    windowClass->proc = wc->lpfnWndProc;
    windowClass->classExtra = wc->cbClsExtra;
    windowClass->windowExtra = wc->cbWndExtra;
    windowClass->instance = wc->hInstance;
    windowClass->icon = wc->hIcon;
    windowClass->smallIcon = wc->hIconSm;
    windowClass->cursor = wc->hCursor;
    windowClass->background = wc->hbrBackground;
    // A menu given as an integer resource id is not a pointer to text, so menuName then stays
    // empty.
    if (wc->lpszMenuName != nullptr && !IS_INTRESOURCE(wc->lpszMenuName))
        windowClass->menuName = wc->lpszMenuName;
    std::lock_guard guard(Table().Mutex());
    if (Table().FindClassLocked(wc->lpszClassName)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    return Table().AddClassLocked(std::move(windowClass));
}

ATOM RegisterClassA(const WNDCLASSA* wc) {
    if (wc == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The values follow the field order of WNDCLASSEXA; the closing nullptr is the small icon,
    // which WNDCLASSA does not have.
    WNDCLASSEXA ex{sizeof(WNDCLASSEXA), wc->style,        wc->lpfnWndProc,   wc->cbClsExtra,
                   wc->cbWndExtra,      wc->hInstance,    wc->hIcon,         wc->hCursor,
                   wc->hbrBackground,   wc->lpszMenuName, wc->lpszClassName, nullptr};
    return RegisterClassExA(&ex);
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
    std::lock_guard guard(Table().Mutex());
    auto windowClass = Table().FindClassLocked(className);
    if (!windowClass) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // CreateWindowExA raises this count under the same lock, so no window of the class can appear
    // between the check and the removal.
    if (windowClass->windows > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    Table().RemoveClassLocked(windowClass);
    return TRUE;
}

// The name handed back points into the class's own string; the caller gets no copy to free.
BOOL GetClassInfoA(HINSTANCE, LPCSTR className, WNDCLASSA* wc) {
    std::lock_guard guard(Table().Mutex());
    auto windowClass = Table().FindClassLocked(className);
    if (!windowClass || wc == nullptr) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *wc = WNDCLASSA{windowClass->style,       windowClass->proc,       windowClass->classExtra,
                    windowClass->windowExtra, windowClass->instance,   windowClass->icon,
                    windowClass->cursor,      windowClass->background, nullptr,
                    windowClass->name.c_str()};
    return TRUE;
}

} // namespace host
