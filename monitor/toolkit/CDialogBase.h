// The base of orbmon's own dialogs: created modelessly from a template of the resource library, run by a
// message loop of their own until the dialog posts a quit message, with every message routed to the
// object through one shared dialog procedure.
#pragma once

#include "monitor/toolkit/GdiHandles.h"

#include "host/base/WinTypes.h"
#include "host/window/UserTypes.h"

class CDialogBase {
public:
    // The template module starts as 0: the resource library, looked up when the dialog runs.
    CDialogBase(host::WORD templateId, host::HWND parent);
    virtual ~CDialogBase();
    CDialogBase(const CDialogBase&) = delete;
    CDialogBase& operator=(const CDialogBase&) = delete;

    // Shows the dialog (the parent disabled while it runs) and answers the code of the quit message
    // that ends it; -1 when there is no template id or module, or the dialog cannot be made. A dialog
    // ends itself with EndDialog and PostQuitMessage with the same code.
    virtual int Run();
    // The dialog's own handling: 0 when the message is not handled.
    virtual int DialogProc(host::HWND window, host::UINT msg, host::WPARAM wParam, host::LPARAM lParam);
    // Called first at WM_INITDIALOG: dialogs fetch their control handles here.
    virtual void OnAttach(host::HWND window);
    // Non-zero consumes a message of the loop before the dialog's keyboard rules see it.
    virtual int PreTranslateMessage(host::MSG* msg);

    host::HWND m_hWnd = nullptr; // valid from WM_INITDIALOG to WM_DESTROY
    host::HMODULE m_hTemplateModule = nullptr;
    host::HWND m_hParent = nullptr;
    host::WORD m_wTemplateId = 0;
    UniqueFont m_hFont; // made by the double-byte font rule; deleted at WM_DESTROY
};

// The one dialog procedure of every CDialogBase dialog: the object arrives as the creation parameter
// and is kept in the window's DWLP_USER slot; messages before WM_INITDIALOG answer 0.
host::INT_PTR DialogBaseProc(host::HWND window, host::UINT msg, host::WPARAM wParam, host::LPARAM lParam);
