// An owner-drawn push button with a 3D border, a filled downward triangle and a caption (the status
// window's detail button).
#pragma once

#include "host/dialog/Controls.h"
#include "host/window/UserTypes.h"

#include <string>

class CArrowButton {
public:
    CArrowButton() = default;
    virtual ~CArrowButton();
    CArrowButton(const CArrowButton&) = delete;
    CArrowButton& operator=(const CArrowButton&) = delete;

    // Keeps the button (0 keeps the current one) and subclasses it.
    void Attach(host::HWND window);
    // The caption: a string of the resource library.
    void SetCaption(host::UINT stringId);
    // The triangle's size and its distance from the button's left edge.
    void SetArrow(int width, int height, int xOffset);
    // Draws the button; the owner hands its WM_DRAWITEM over.
    virtual void DrawItem(const host::DRAWITEMSTRUCT* item);

    host::HWND m_hWnd = nullptr;
    int m_nArrowX = 0;
    int m_nArrowHeight = 0;
    int m_nArrowWidth = 0;
    std::string m_strCaption;
    host::WNDPROC m_pfnPrevProc = nullptr;

private:
    static host::LRESULT WindowProc(host::HWND window, host::UINT msg, host::WPARAM wParam,
                                    host::LPARAM lParam);
    void DrawBorder(host::HDC dc, host::RECT rect, bool pressed, bool focused) const;
    void DrawArrow(host::HDC dc, const host::RECT& item, bool pressed) const;
    void DrawCaption(host::HDC dc, const host::RECT& item, bool pressed) const;
};
