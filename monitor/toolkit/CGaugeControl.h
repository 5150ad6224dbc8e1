// A level gauge: a static control that draws a bar filled from one edge in proportion to a value.
#pragma once

#include "host/gdi/GdiTypes.h"
#include "host/window/UserTypes.h"

class CGaugeControl {
public:
    // Directions the bar grows in.
    static constexpr int kLeftToRight = 0;
    static constexpr int kTopToBottom = 1;
    static constexpr int kRightToLeft = 2;
    static constexpr int kBottomToTop = 3;

    CGaugeControl();
    virtual ~CGaugeControl();
    CGaugeControl(const CGaugeControl&) = delete;
    CGaugeControl& operator=(const CGaugeControl&) = delete;

    // Keeps the control (0 keeps the current one) and subclasses it.
    void Attach(host::HWND window);
    // Each setter stores its value and recomputes the bar; with redraw the control repaints (without
    // erasing). The range stays 0 to 100.
    void SetBarColour(host::COLORREF colour, int redraw);
    void SetBackColour(host::COLORREF colour, int redraw);
    void SetDirection(int direction, int redraw);
    void SetValue(int value, int redraw);
    // Draws the bar on the control's device context.
    virtual void Paint();

    host::HWND m_hWnd = nullptr;
    host::WNDPROC m_pfnPrevProc = nullptr;
    int m_nMaximum = 100;
    int m_nMinimum = 0;
    int m_nDirection = kLeftToRight;
    host::COLORREF m_crBar;
    host::COLORREF m_crBack;
    host::RECT m_rcFilled{};
    host::RECT m_rcEmpty{};
    host::RECT m_rcClient{};
    int m_nValue = 0;
    int m_bAtMinimum = 1;

private:
    static host::LRESULT WindowProc(host::HWND window, host::UINT msg, host::WPARAM wParam,
                                    host::LPARAM lParam);
    void Recompute();
    void Redraw(int redraw);
};
