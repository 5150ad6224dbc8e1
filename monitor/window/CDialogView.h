// The status window's view container: the status band and the consumables band, which of them each
// form of the window (dialog type) shows, the window's size for a form and the stacking of the shown
// views from the top of the client area down.
#pragma once

#include "monitor/window/CStatusBand.h"

#include "monitor/toolkit/CViewBase.h"

#include "host/base/WinTypes.h"
#include "host/window/UserTypes.h"

#include <memory>

class CStatusObject;

// Forms of the status window.
inline constexpr int kDialogHidden = 1;
inline constexpr int kDialogCompact = 2;  // status band only, brought to the top
inline constexpr int kDialogExpanded = 3; // both bands, brought to the foreground

class CDialogView {
public:
    // A view and the dialog types that show it: bit t of the mask stands for type t.
    struct ViewEntry {
        CViewBase* view;
        int typeMask;
    };
    static constexpr int kStatusBandMask = 1 << kDialogCompact | 1 << kDialogExpanded; // 12
    static constexpr int kConsumablesBandMask = 1 << kDialogExpanded;                  // 8

    // The status window's bands: a CStatusView and a CConsumablesView.
    CDialogView();
    // Loads the rich edit library, which the message control of the status window needs.
    CDialogView(std::unique_ptr<CStatusBand> statusBand, std::unique_ptr<CViewBase> consumablesView);
    // The views go first, then the rich edit library is freed.
    ~CDialogView();
    CDialogView(const CDialogView&) = delete;
    CDialogView& operator=(const CDialogView&) = delete;

    // Creates each view in table order on the window: 1, or 0 as soon as one fails.
    int Create(host::HWND window, host::HMODULE module, const ViewContext& context);
    void Release();
    void DrawItem(int controlId, host::DRAWITEMSTRUCT* item);
    // After a printer command: the buttons back as the status shows them, the focus on the window.
    void FocusBack();
    // Hands the status to every view; a new status number moves the focus to the status band's default
    // control while the window is active.
    void SetStatus(CStatusObject* status);
    // Shows and enables exactly the views of the type.
    void ShowViews(int type);
    // The window size for the type (0: the current type): false when no view belongs to it.
    bool GetSizeForType(int type, int* width, int* height);
    // Stacks the shown views from the top left of the client area and gives the window their height,
    // keeping its left, top and width; activate 0 keeps the activation as it is.
    void Layout(int activate);
    // Switches the form of the window; answers the previous type. The same type changes nothing.
    int ChangeDialogType(int type);
    int GetDialogType() const { return m_nDialogType; }

    CStatusBand& StatusBand() { return *m_pStatusBand; }

    std::unique_ptr<CStatusBand> m_pStatusBand;
    std::unique_ptr<CViewBase> m_pConsumablesView;
    ViewEntry m_Views[2];
    host::HWND m_hWnd = nullptr;
    host::HMODULE m_hModule = nullptr;
    int m_nDialogType = 0; // none until the window's first form
    host::DWORD m_dwLastStatusNo = 0;
    host::HMODULE m_hRichEdit = nullptr;
};

// The number a status shows: the decoded one when the status has a record, else its row's.
host::DWORD StatusNumberOf(const CStatusObject& status);
