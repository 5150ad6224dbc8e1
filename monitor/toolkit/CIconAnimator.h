// A static icon control that shows an icon and, given several, cycles through them every 500 ms.
#pragma once

#include "monitor/toolkit/GdiHandles.h"

#include "host/window/UserTypes.h"

#include <memory>

class CIconAnimator {
public:
    static constexpr host::UINT_PTR kTimerId = 20;
    static constexpr host::UINT kTimerPeriod = 500;

    CIconAnimator() = default;
    virtual ~CIconAnimator();
    CIconAnimator(const CIconAnimator&) = delete;
    CIconAnimator& operator=(const CIconAnimator&) = delete;

    // Keeps the control (0 keeps the current one) and subclasses it.
    void Attach(host::HWND window);
    // Where the icons come from.
    void SetModule(host::HMODULE module);
    // Replaces the icons (ids in the low 16 bits of each entry) and shows the first; with more than one
    // they cycle. Width and height 0 load the shared icons of the system size, else icons of that size.
    void SetIconList(int count, const host::DWORD* iconIds, int width, int height);

    host::HWND m_hWnd = nullptr;
    host::UINT_PTR m_nTimerId = 0;
    host::HMODULE m_hModule = nullptr;
    int m_nIconCount = 0;
    std::unique_ptr<host::DWORD[]> m_pIconIds;
    int m_nIndex = 0;
    int m_nIconWidth = 0; // 0: the system size
    int m_nIconHeight = 0;
    UniqueIcon m_hListIcon; // made at the last list change (sized icons only)
    UniqueIcon m_hStepIcon; // made at the last timer step (sized icons only)
    host::WNDPROC m_pfnPrevProc = nullptr;

private:
    static host::LRESULT WindowProc(host::HWND window, host::UINT msg, host::WPARAM wParam,
                                    host::LPARAM lParam);
    void Step();
    void ShowIcon(int index, UniqueIcon& made);
    void KillOwnTimer();
};
