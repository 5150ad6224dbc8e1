// The base of orbmon's dialogs: a modeless template dialog run by its own message loop.
#include "monitor/toolkit/CDialogBase.h"

#include "monitor/toolkit/DialogFont.h"
#include "monitor/toolkit/ResourceModule.h"

#include "monitor/bidi/CTraceScope.h"

#include "host/base/module/Resource.h"
#include "host/dialog/Dialog.h"
#include "host/window/MessageApi.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"

namespace {

// Screen metrics are taken as 16-bit signed values, as the dialog has always been placed; a dialog
// wider or taller than the screen gets a negative position.
void CentreOnScreen(host::HWND window) {
    host::RECT rect{};
    host::GetWindowRect(window, &rect);
    // On a 1920 by 1080 screen a 400 by 300 dialog goes to (760, 390), and one 2000 wide gets x =
    // -40.
    int screenWidth = static_cast<short>(host::GetSystemMetrics(host::SM_CXSCREEN));
    int screenHeight = static_cast<short>(host::GetSystemMetrics(host::SM_CYSCREEN));
    int x = (screenWidth - (rect.right - rect.left)) / 2;
    int y = (screenHeight - (rect.bottom - rect.top)) / 2;
    host::SetWindowPos(window, nullptr, x, y, 0, 0,
                       host::SWP_NOSIZE | host::SWP_NOZORDER | host::SWP_NOACTIVATE);
}

// Null until WM_INITDIALOG has stored the object, so messages that arrive earlier find none.
CDialogBase* ObjectOf(host::HWND window) {
    return reinterpret_cast<CDialogBase*>(host::GetWindowLongPtrA(window, host::DWLP_USER));
}

} // namespace

CDialogBase::CDialogBase(host::WORD templateId, host::HWND parent)
    : m_hParent(parent), m_wTemplateId(templateId) {}

CDialogBase::~CDialogBase() = default;

// Blocks until the loop receives WM_QUIT and answers that message's wParam, so whatever ends the
// dialog has to post a quit message with the result. The answer is -1 when there is no template,
// module or dialog.
int CDialogBase::Run() {
    CTraceScope trace("CDialogBase::Run", 0);
    if (m_wTemplateId == 0)
        return -1;
    host::HMODULE module = m_hTemplateModule != nullptr ? m_hTemplateModule : GetResourceModule();
    if (module == nullptr)
        return -1;
    bool parentDisabled = false;
    // Only a parent disabled here is enabled again at the end; one that was already disabled stays
    // so.
    if (m_hParent != nullptr && host::IsWindowEnabled(m_hParent)) {
        host::EnableWindow(m_hParent, host::FALSE);
        parentDisabled = true;
    }
    // `this` arrives as the lParam of WM_INITDIALOG, where DialogBaseProc ties it to the window.
    host::HWND dialog = host::CreateDialogParamA(module, host::MAKEINTRESOURCEA(m_wTemplateId), m_hParent,
                                                 DialogBaseProc, reinterpret_cast<host::LPARAM>(this));
    // Without a dialog no quit message would ever come: the loop is not entered.
    if (dialog == nullptr) {
        TraceLine(trace, "template %u not created\n", static_cast<unsigned>(m_wTemplateId));
        if (parentDisabled)
            host::EnableWindow(m_hParent, host::TRUE);
        return -1;
    }

    host::MSG msg{};
    while (host::GetMessageA(&msg, nullptr, 0, 0) > 0) {
        // The dialog's own hook sees each message first and can swallow it. IsDialogMessageA then
        // handles keys such as Tab and dispatches what it processes, so such a message must not be
        // dispatched a second time.
        if (PreTranslateMessage(&msg) != 0)
            continue;
        if (host::IsDialogMessageA(dialog, &msg))
            continue;
        host::TranslateMessage(&msg);
        host::DispatchMessageA(&msg);
    }

    // The window may already have been destroyed by its own handling before the loop ended.
    if (host::IsWindow(dialog))
        host::DestroyWindow(dialog);
    if (parentDisabled)
        host::EnableWindow(m_hParent, host::TRUE);
    TraceLine(trace, "nResult : %d\n", static_cast<int>(msg.wParam));
    return static_cast<int>(msg.wParam);
}

int CDialogBase::DialogProc(host::HWND, host::UINT, host::WPARAM, host::LPARAM) {
    return 0;
}

void CDialogBase::OnAttach(host::HWND) {}

int CDialogBase::PreTranslateMessage(host::MSG*) {
    return 0;
}

host::INT_PTR DialogBaseProc(host::HWND window, host::UINT msg, host::WPARAM wParam, host::LPARAM lParam) {
    if (msg == host::WM_INITDIALOG) {
        auto* dialog = reinterpret_cast<CDialogBase*>(lParam);
        if (dialog == nullptr)
            return host::FALSE;
        // The handle is set before OnAttach, so overrides can use m_hWnd. DialogProc runs last,
        // when the controls are attached, the font is set and the dialog is in place.
        dialog->m_hWnd = window;
        dialog->OnAttach(window);
        host::SetWindowLongPtrA(window, host::DWLP_USER, lParam);
        dialog->m_hFont.reset(CreateDialogFont(window));
        // If no font could be made, the controls keep the one they have.
        if (dialog->m_hFont)
            host::EnumChildWindows(window, SetChildFont,
                                   reinterpret_cast<host::LPARAM>(dialog->m_hFont.get()));
        CentreOnScreen(window);
        return dialog->DialogProc(window, msg, wParam, lParam);
    }
    CDialogBase* dialog = ObjectOf(window);
    if (dialog == nullptr)
        return 0;
    if (msg == host::WM_DESTROY) {
        dialog->m_hFont.reset();
        // Cleared before DialogProc sees WM_DESTROY, so a handler for that message must use its
        // `window` argument and not m_hWnd.
        dialog->m_hWnd = nullptr;
    }
    return dialog->DialogProc(window, msg, wParam, lParam);
}
