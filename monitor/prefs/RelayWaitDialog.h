// The small "please wait" dialog shown over the disabled preferences dialog while the sharing agent or
// the communication library's setup program does its work.
#pragma once

#include "host/base/WinTypes.h"
#include "host/window/UserTypes.h"

inline constexpr host::WORD kRelayWaitTemplateId = 131;

// Creates the wait dialog (template 131 of the resource library) modelessly, owned by `owner`, and
// shows it; null when it cannot be made.
host::HWND ShowRelayWaitDialog(host::HWND owner);
// Closes a wait dialog made by ShowRelayWaitDialog and clears the handle; nothing for null.
void CloseRelayWaitDialog(host::HWND& waitDialog);

// Its procedure: WM_INITDIALOG answers 1, WM_CLOSE destroys the dialog; nothing else is handled.
host::INT_PTR RelayWaitDialogProc(host::HWND window, host::UINT msg, host::WPARAM wParam,
                                  host::LPARAM lParam);
