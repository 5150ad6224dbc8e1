// The base of the status window's views: a group of controls of one dialog that is created, shown,
// enabled, moved and updated from a status object as a unit.
#pragma once

#include "host/base/WinTypes.h"
#include "host/gdi/GdiTypes.h"
#include "host/window/UserTypes.h"

#include "host/dialog/Controls.h"

class CStatusObject;

// What a view reads besides its controls: the model's profile file and the model name (the section of
// that file that holds the model's settings).
struct ViewContext {
    const char* profileFile;
    const char* modelName;
};

class CViewBase {
public:
    CViewBase() = default;
    virtual ~CViewBase();
    CViewBase(const CViewBase&) = delete;
    CViewBase& operator=(const CViewBase&) = delete;

    // Binds the view to the dialog and the module its strings come from: 1 when it is ready.
    virtual int Create(host::HWND dialog, host::HMODULE resourceModule, const ViewContext& context);
    // Views stop their timers here, before the dialog goes.
    virtual void Release();
    virtual int IsEnabled();
    // Answers the previous value.
    virtual int Enable(int enable);
    virtual int IsShown();
    // Answers the previous value.
    virtual int Show(int show);
    // 1 when the view put the focus on one of its controls.
    virtual int SetDefaultFocus();
    virtual void GetSize(int* width, int* height) = 0;
    virtual void MoveTo(int x, int y) = 0;
    virtual int SetViewStatus(CStatusObject* status) = 0;
    virtual void DrawItem(int controlId, host::DRAWITEMSTRUCT* item);
    // Moves one control of the dialog by (dx, dy), keeping its size and Z order; always 1.
    virtual int MoveControl(host::HWND control, int dx, int dy);

    host::HWND m_hDialog = nullptr;
    int m_bEnabled = 0;
    int m_bShown = 0;
    host::HMODULE m_hResource = nullptr;
    // The view's area and where its controls now are, in window coordinates of the dialog (from its
    // top-left corner, frame and caption included).
    host::RECT m_rcLayout{};
    host::POINT m_ptPosition{};
};
