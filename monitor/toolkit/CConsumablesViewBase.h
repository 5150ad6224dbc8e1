// The status window's lower band: two paper trays (size name and level) and the toner level with the
// consumables icon, which blinks while the status concerns a consumable.
#pragma once

#include "monitor/toolkit/CGaugeControl.h"
#include "monitor/toolkit/CIconAnimator.h"
#include "monitor/toolkit/CViewBase.h"

// The control ids of the status window template (IDC_...), shared with the resource scripts.
#include "resources/orbmon/orbres.h"

class CConsumablesViewBase : public CViewBase {
public:
    static constexpr host::COLORREF kTrayBarColour = 0x00FF00;    // green
    static constexpr host::COLORREF kNearEndBarColour = 0x0000FF; // red
    static constexpr host::COLORREF kTrayBackColour = 0xFFFFFF;   // white
    static constexpr host::COLORREF kTonerBackColour = 0x808080;  // grey
    static constexpr host::COLORREF kTonerBarColour = 0x000000;   // black
    static constexpr host::BYTE kTonerNotReported = 0xFF;

    CConsumablesViewBase() = default;
    ~CConsumablesViewBase() override;

    // Reads "MaxCaset" (default 3) and "PaperNearEnd" (default 0) from the model's section of the profile
    // file, attaches the gauges and the icon, and records the band: from the top of IDC_BAND_BOUNDARY to
    // the bottom of the window. Always 1.
    int Create(host::HWND dialog, host::HMODULE resourceModule, const ViewContext& context) override;
    int Enable(int enable) override;
    int Show(int show) override;
    void GetSize(int* width, int* height) override;
    void MoveTo(int x, int y) override;
    // The trays and the toner from the status's record; without a record every row goes grey. Always 1.
    int SetViewStatus(CStatusObject* status) override;
    // Repaints the toner gauge in its own colours.
    void DrawItem(int controlId, host::DRAWITEMSTRUCT* item) override;
    // The consumables icon: blinking while bit 0x10000 of the icon flags is set; null shows it still.
    virtual void SetSupplyIcon(const host::DWORD* iconFlags);

    // The paper size name of a size code: its string, else "other size" (1599), else "unknown" (1522).
    static std::string PaperSizeName(host::HMODULE module, host::BYTE sizeCode);

    host::HWND m_hPaperSizeLabel = nullptr;  // 300
    host::HWND m_hPaperLevelLabel = nullptr; // 301
    host::HWND m_hTray1Label = nullptr;      // 302
    host::HWND m_hTray1Size = nullptr;       // 307
    CGaugeControl m_Tray1Gauge;              // 312
    host::HWND m_hTray2Label = nullptr;      // 303
    host::HWND m_hTray2Size = nullptr;       // 308
    CGaugeControl m_Tray2Gauge;              // 313
    host::HWND m_hTonerLabel = nullptr;      // 330
    host::HWND m_hTonerEmptyLabel = nullptr; // 335
    CGaugeControl m_TonerGauge;              // 339
    CIconAnimator m_SupplyIcon;              // 331
    host::HWND m_hTonerFullLabel = nullptr;  // 351
    int m_nPaperNearEnd = 0;
    int m_nMaxCaset = 3;
    int m_bTray1 = 0;
    int m_bTray2 = 0;
    int m_bToner = 0;
    int m_bSupplyBlinking = 0;

private:
    struct TrayRow {
        int& present;
        host::HWND label;
        host::HWND sizeName;
        CGaugeControl& gauge;
    };
    TrayRow Tray1() { return {m_bTray1, m_hTray1Label, m_hTray1Size, m_Tray1Gauge}; }
    TrayRow Tray2() { return {m_bTray2, m_hTray2Label, m_hTray2Size, m_Tray2Gauge}; }
    // One tray from its level and size code; `markNearEnd` paints a level at or below "PaperNearEnd" red.
    void UpdateTray(const TrayRow& row, signed char level, host::BYTE sizeCode, bool markNearEnd);
    void UpdateToner(host::BYTE level, const host::DWORD* iconFlags);
};
