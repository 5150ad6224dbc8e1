// What the status views do again and again: load a caption, enable, show, move a group by a delta.
#pragma once

#include "monitor/toolkit/CViewBase.h"

#include "host/base/module/Resource.h"
#include "host/window/UserTypes.h"
#include "host/window/WindowApi.h"

#include <array>
#include <initializer_list>
#include <string>

// A string of the resource library; empty when it is missing.
inline std::string LoadResourceText(host::HMODULE module, host::UINT id) {
    std::array<char, 256> text{};
    if (host::LoadStringA(module, id, text.data(), static_cast<int>(text.size())) <= 0)
        return {};
    return text.data();
}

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

// Where the bands of a dialog meet: the dialog's window size and the top of its band boundary control,
// counted from the window's top edge.
struct BandSplit {
    int windowWidth;
    int windowHeight;
    int boundaryTop;
};

inline BandSplit MeasureBandSplit(host::HWND dialog, int boundaryId) {
    host::RECT window{};
    host::RECT boundary{};
    host::GetWindowRect(dialog, &window);
    host::GetWindowRect(host::GetDlgItem(dialog, boundaryId), &boundary);
    return {window.right - window.left, window.bottom - window.top, boundary.top - window.top};
}

// Moves the controls by (x, y) minus the view's position, in the order given; the caller stores the new
// position once every group of the view has moved.
inline void MoveViewControls(CViewBase& view, int x, int y, std::initializer_list<host::HWND> controls) {
    for (host::HWND control : controls)
        view.MoveControl(control, x - view.m_ptPosition.x, y - view.m_ptPosition.y);
}
