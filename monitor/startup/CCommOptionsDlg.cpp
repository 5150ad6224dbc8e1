// The communication options dialog: its two check boxes read from and written to the library.
#include "monitor/startup/CCommOptionsDlg.h"

#include "monitor/startup/CCommOptions.h"

#include "monitor/bidi/CTraceScope.h"

#include "host/base/SystemInfo.h"
#include "host/dialog/Controls.h"
#include "host/dialog/Dialog.h"
#include "host/window/MessageApi.h"
#include "host/window/MessageBox.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"

CCommOptionsDlg::CCommOptionsDlg(host::HWND owner) : CDialogBase(kTemplateId, owner) {}

CCommOptionsDlg::~CCommOptionsDlg() = default;

int CCommOptionsDlg::DialogProc(host::HWND, host::UINT msg, host::WPARAM wParam, host::LPARAM) {
    switch (msg) {
    case host::WM_INITDIALOG:
        return OnInitDialog();
    case host::WM_COMMAND:
        if (host::LOWORD(wParam) == host::IDOK) {
            OnOK();
            return 1;
        }
        if (host::LOWORD(wParam) == host::IDCANCEL) {
            OnCancel();
            return 1;
        }
        return 0;
    case host::WM_CLOSE:
        End(2);
        return 1;
    default:
        return 0;
    }
}

void CCommOptionsDlg::OnAttach(host::HWND window) {
    m_hUseMailSlot = host::GetDlgItem(window, kUseMailSlotBox);
    m_hOverRouter = host::GetDlgItem(window, kOverRouterBox);
}

int CCommOptionsDlg::OnInitDialog() {
    CTraceScope trace("CCommOptionsDlg::OnInitDialog", 0);
    host::OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof version;
    // Below major version 5 the box is hidden whatever the library answers, so OnOK then passes -1
    // even if a setting was read.
    if (host::GetVersionExA(&version) && version.dwMajorVersion < 5)
        host::ShowWindow(m_hOverRouter, host::SW_HIDE);
    int notUseMailSlot = 0;
    int overRouter = -1;
    GetCommOptions(&notUseMailSlot, &overRouter);
    TraceLine(trace, "NotUseMailSlot : %d , OverRouter : %d\n", notUseMailSlot, overRouter);
    host::SendMessageA(m_hUseMailSlot, host::BM_SETCHECK,
                       notUseMailSlot == 0 ? host::BST_CHECKED : host::BST_UNCHECKED, 0);
    if (overRouter == -1)
        host::ShowWindow(m_hOverRouter, host::SW_HIDE);
    else
        host::SendMessageA(m_hOverRouter, host::BM_SETCHECK,
                           overRouter != 0 ? host::BST_CHECKED : host::BST_UNCHECKED, 0);
    host::ShowWindow(m_hWnd, host::SW_SHOW);
    return 1;
}

void CCommOptionsDlg::OnOK() {
    CTraceScope trace("CCommOptionsDlg::OnOK", 0);
    const bool useMailSlot = host::SendMessageA(m_hUseMailSlot, host::BM_GETCHECK, 0, 0) == host::BST_CHECKED;
    const int notUseMailSlot = useMailSlot ? 0 : 1;
    int overRouter = -1;
    // IsWindowVisible also requires the dialog itself to be visible, which OnInitDialog saw to by
    // showing it.
    if (host::IsWindowVisible(m_hOverRouter))
        overRouter = host::SendMessageA(m_hOverRouter, host::BM_GETCHECK, 0, 0) == host::BST_CHECKED ? 1 : 0;
    TraceLine(trace, "NotUseMailSlot : %d , OverRouter : %d\n", notUseMailSlot, overRouter);
    SetCommOptions(notUseMailSlot, overRouter);
    End(1);
}

void CCommOptionsDlg::OnCancel() {
    End(2);
}

// EndDialog closes the dialog with the result; the posted WM_QUIT then carries the same number to
// the thread's message loop.
void CCommOptionsDlg::End(int result) {
    host::EndDialog(m_hWnd, result);
    host::PostQuitMessage(result);
}
