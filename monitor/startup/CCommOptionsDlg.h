// The communication options dialog: whether the communication library uses mail slots, and whether it
// reaches printers beyond routers. Both are the library's own settings, read and written through it.
#pragma once

#include "monitor/toolkit/CDialogBase.h"

class CCommOptionsDlg : public CDialogBase {
public:
    static constexpr host::WORD kTemplateId = 106;
    static constexpr int kUseMailSlotBox = 390;
    static constexpr int kOverRouterBox = 391;

    // Owned by the preferences dialog's window.
    explicit CCommOptionsDlg(host::HWND owner);
    ~CCommOptionsDlg() override;

    // WM_INITDIALOG, OK, Cancel, and WM_CLOSE (ends with 2); 0 for anything else.
    int DialogProc(host::HWND window, host::UINT msg, host::WPARAM wParam, host::LPARAM lParam) override;
    void OnAttach(host::HWND window) override;
    // Shows the settings (box 391 hidden where the library or the system does not offer it); answers 1.
    virtual int OnInitDialog();
    // Writes the settings and ends the dialog with 1.
    virtual void OnOK();
    // Ends the dialog with 2.
    virtual void OnCancel();

    host::HWND m_hUseMailSlot = nullptr;
    host::HWND m_hOverRouter = nullptr;

private:
    void End(int result);
};
