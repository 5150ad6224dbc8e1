// The read-only message display: a rich edit control with a font, a background colour and a key filter
// that lets only scrolling, selecting and copying through.
#pragma once

#include "monitor/toolkit/GdiHandles.h"

#include "host/gdi/GdiTypes.h"
#include "host/window/UserTypes.h"

class CRichTextControl {
public:
    CRichTextControl() = default;
    virtual ~CRichTextControl();
    CRichTextControl(const CRichTextControl&) = delete;
    CRichTextControl& operator=(const CRichTextControl&) = delete;

    // Subclasses the control: 1, or 0 when already attached or there is no window.
    int Attach(host::HWND window);
    // Gives the text a font: the one given, else the dialog's; with neither, a 9-point font made here
    // (kept until destruction). 1 when the control took it.
    int SetFont(host::HFONT font);
    // The control's default character format from a LOGFONT (not bold, size in points): 1 when set.
    int SetCharFormat(const host::LOGFONTA& font);
    void SetBackground(host::COLORREF colour);

    host::HWND m_hWnd = nullptr;
    host::WNDPROC m_pfnPrevProc = nullptr;
    UniqueFont m_hFont;

private:
    static host::LRESULT WindowProc(host::HWND window, host::UINT msg, host::WPARAM wParam,
                                    host::LPARAM lParam);
};

// The keys the message display lets through: Tab, Page Up and Down, End, Home, the arrows and the
// virtual keys 0x41, 0x43, 0x61 and 0x63 (select all and copy).
bool IsPassedKey(host::WPARAM virtualKey);
