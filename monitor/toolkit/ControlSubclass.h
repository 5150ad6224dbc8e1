// Subclassing of a dialog's control by a wrapper object: the wrapper's procedure replaces the control's,
// the object sits in the control's user data, and what the wrapper does not handle goes to the
// procedure it replaced.
#pragma once

#include "host/window/UserTypes.h"

// Installs `proc` on the control with `object` in its user data; answers the procedure replaced. A
// control that already runs `proc` keeps its previous procedure (answered from `current`), so that
// attaching twice never makes the procedure call itself.
host::WNDPROC SubclassControl(host::HWND control, void* object, host::WNDPROC proc, host::WNDPROC current);

// Puts the replaced procedure back when the control still runs `proc`, and clears the user data, so
// that a control outliving its wrapper never reaches a destroyed object.
void UnsubclassControl(host::HWND control, host::WNDPROC proc, host::WNDPROC previous);

// Calls the replaced procedure, or the default one when there is none.
host::LRESULT CallPrevious(host::WNDPROC previous, host::HWND control, host::UINT msg, host::WPARAM wParam,
                           host::LPARAM lParam);

// The wrapper object in a control's user data (null before SubclassControl).
void* SubclassUserData(host::HWND control);
template <class T>
T* SubclassObject(host::HWND control) {
    return static_cast<T*>(SubclassUserData(control));
}
