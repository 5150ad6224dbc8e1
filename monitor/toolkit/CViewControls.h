// What the status views do to their controls again and again: enable, show, move a group by a delta.
#pragma once

#include "monitor/toolkit/CViewBase.h"

#include "host/window/UserTypes.h"
#include "host/window/WindowApi.h"

#include <initializer_list>

inline void EnableControl(host::HWND control, bool enable) {
    host::EnableWindow(control, enable ? host::TRUE : host::FALSE);
}

inline void ShowControl(host::HWND control, bool show) {
    host::ShowWindow(control, show ? host::SW_SHOW : host::SW_HIDE);
}

// Enables and shows, or disables and hides.
inline void EnableAndShowControl(host::HWND control, bool on) {
    EnableControl(control, on);
    ShowControl(control, on);
}

// Moves the controls by (x, y) minus the view's position, in the order given; the caller stores the new
// position once every group of the view has moved.
inline void MoveViewControls(CViewBase& view, int x, int y, std::initializer_list<host::HWND> controls) {
    for (host::HWND control : controls)
        view.MoveControl(control, x - view.m_ptPosition.x, y - view.m_ptPosition.y);
}
