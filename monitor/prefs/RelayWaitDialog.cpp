// The modeless "please wait" dialog over the preferences while the agent or setup program works.
#include "monitor/prefs/RelayWaitDialog.h"

#include "monitor/toolkit/ResourceModule.h"

#include "host/dialog/Dialog.h"
#include "host/window/MessageApi.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"

host::HWND ShowRelayWaitDialog(host::HWND owner) {
    host::HWND dialog = host::CreateDialogParamA(
        GetResourceModule(), host::MAKEINTRESOURCEA(kRelayWaitTemplateId), owner, RelayWaitDialogProc, 0);
    if (dialog != nullptr)
        host::ShowWindow(dialog, host::SW_SHOW);
    return dialog;
}

void CloseRelayWaitDialog(host::HWND& waitDialog) {
    if (waitDialog == nullptr)
        return;
    // The window may already be gone while the caller still holds its handle, so WM_CLOSE goes
    // only to a live one; the handle is cleared either way.
    if (host::IsWindow(waitDialog))
        host::SendMessageA(waitDialog, host::WM_CLOSE, 0, 0);
    waitDialog = nullptr;
}

host::INT_PTR RelayWaitDialogProc(host::HWND window, host::UINT msg, host::WPARAM, host::LPARAM) {
    if (msg == host::WM_INITDIALOG)
        return 1;
    // A modeless dialog ends by being destroyed; EndDialog would only hide it.
    if (msg == host::WM_CLOSE) {
        host::DestroyWindow(window);
        return 1;
    }
    return 0;
}
