// The printer picture: a static control that paints a bitmap resource, cycles through several bitmaps
// and blinks overlay icons over it, on one timer of its own.
#pragma once

#include "monitor/toolkit/GdiHandles.h"

#include "host/gdi/GdiTypes.h"
#include "host/window/UserTypes.h"

#include <array>
#include <memory>

class CPictureControl {
public:
    static constexpr host::UINT_PTR kTimerId = 20;
    static constexpr host::UINT kTimerPeriod = 500; // ms between frames and between blink phases
    static constexpr int kMaxOverlays = 32;

    CPictureControl() = default;
    virtual ~CPictureControl();
    CPictureControl(const CPictureControl&) = delete;
    CPictureControl& operator=(const CPictureControl&) = delete;

    // Keeps the control (0 keeps the current one) and subclasses it.
    void Attach(host::HWND window);
    // Where pictures and icons come from; 0 takes the pictures from the resource library.
    void SetModule(host::HMODULE module);
    // Size of the blit and of the overlay icons.
    void SetDrawSize(int width, int height);
    // Shows another bitmap (0: none); the control repaints when the id changed.
    void SetPicture(int pictureId);
    // Shows the pictures in turn, one every 500 ms: 1, or 0 with no ids (nothing changes) or when the
    // list cannot be kept (the last picture is shown, without animation).
    int SetFrames(int count, const int* pictureIds);
    // Up to 32 overlay icons, drawn over the picture and blinking together while the first id is not 0;
    // answers 1.
    int SetOverlays(const host::UINT* overlayIds, int count);
    // Stops the timer and drops the frame list.
    void StopFrames();

    host::HWND m_hWnd = nullptr;
    int m_nDrawWidth = 0;
    int m_nDrawHeight = 0;
    int m_nPictureId = 0;
    const host::BITMAPINFOHEADER* m_pBitmapHeader = nullptr; // the locked resource, the module's memory
    std::unique_ptr<host::BYTE[]> m_pPalette;                // LOGPALETTE while a picture is painted
    std::unique_ptr<int[]> m_pFrames;
    int m_nFrameIndex = 0;
    int m_nFrameCount = 0;
    host::UINT_PTR m_nTimerId = 0;
    host::HMODULE m_hModule = nullptr;
    std::array<host::UINT, kMaxOverlays> m_OverlayIds{};
    int m_nOverlayCount = 0;
    int m_bOverlaysVisible = 0;
    std::array<UniqueIcon, kMaxOverlays> m_hOverlayIcons;
    host::WNDPROC m_pfnPrevProc = nullptr;

private:
    static host::LRESULT WindowProc(host::HWND window, host::UINT msg, host::WPARAM wParam,
                                    host::LPARAM lParam);
    void Paint();
    void TimerStep();
    void StartTimer();
    void KillOwnTimer();
    bool LoadPicture();
    void FitToPicture();
    void BuildPalette();
};
