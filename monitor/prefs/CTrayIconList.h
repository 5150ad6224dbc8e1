// The chooser of the resident helper's tray icon (control 205): an icon view of icons 700, 701 and
// 702, spread evenly, the chosen one framed; empty and greyed while no tray icon is shown.
#pragma once

#include "host/gdi/ImageList.h"
#include "host/window/UserTypes.h"

class CTrayIconList {
public:
    static constexpr int kIconCount = 3;

    CTrayIconList() = default;
    ~CTrayIconList();
    CTrayIconList(const CTrayIconList&) = delete;
    CTrayIconList& operator=(const CTrayIconList&) = delete;

    // Subclasses the control for its frames (at WM_INITDIALOG, before anything is filled).
    void Subclass(host::HWND list);
    // Icon view, single selection, no auto-arrange; the three icons at 32 x 32 from the resources.
    void Prepare(host::HMODULE resources);
    // The state the chooser shows once it is filled; `selected` outside 0-2 counts as 0.
    void SetState(int enabled, int selected);
    // Enabled: one item per icon, spread evenly, the chosen one selected. Disabled: no items.
    void Fill();
    // Repaints with or without the focus frame.
    void SetFocusFrame(bool focused);
    // Destroys the icons; the list forgets them.
    void Destroy();

    int Selected() const { return m_nSelected; }
    int Enabled() const { return m_bEnabled; }

    host::HWND m_hWnd = nullptr;

private:
    static host::LRESULT Proc(host::HWND hwnd, host::UINT msg, host::WPARAM wParam, host::LPARAM lParam);
    void PaintFrames();

    host::WNDPROC m_previous = nullptr;
    host::HIMAGELIST m_hImages = nullptr;
    int m_bEnabled = 0;
    int m_nSelected = 0;
    bool m_bFocused = false;
};
