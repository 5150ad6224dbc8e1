// Making dialogs from templates, the dialog procedure protocol and modal loops.
#include "host/dialog/Dialog.h"

#include "host/base/LastError.h"
#include "host/base/module/Resource.h"
#include "host/dialog/Controls.h"
#include "host/dialog/DialogState.h"
#include "host/dialog/DialogTemplate.h"
#include "host/dialog/Menus.h"
#include "host/dialog/MessageBoxDialog.h"
#include "host/dialog/RemoteControl.h"
#include "host/display/Display.h"
#include "host/gdi/Drawing.h"
#include "host/gdi/Gdi.h"
#include "host/gdi/Icons.h"
#include "host/gdi/ResourceImages.h"
#include "host/gdi/Text.h"
#include "host/gdi/WindowPaint.h"
#include "host/window/MessageApi.h"
#include "host/window/MessageBox.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"
#include "host/window/WindowHooks.h"

#include <cstring>
#include <limits>
#include <mutex>

namespace host {
namespace {

// Builds dialogs from templates, gives the dialog procedure first say on each message, and runs
// the modal loops. The creating functions go through CreateFromTemplate, and the DialogBox pair
// hands its window on to RunModal. What has to outlast a call, such as font, default id, last
// focus and modal result, is kept in DialogStates. It is prepared just before the window is
// created, attached when DefDlgProcA sees WM_NCCREATE, and detached in the default handling of
// WM_NCDESTROY. EndDialog only sets a flag there, and RunModal tests that flag between messages
// and then destroys the dialog.
constexpr const char* DialogClass = "#32770";
// Stands for the length of a template passed by bare pointer, where the caller gives none. At a
// quarter of the type's range, adding an offset to it does not wrap.
constexpr std::size_t UnknownSize = std::numeric_limits<std::size_t>::max() / 4;

// Window memory for the dialog's own slots. With 8-byte pointers DWLP_USER is 16, so the slots end
// at 24 and the usual 30 bytes win; the maximum guards layouts that need more.
int DialogExtraBytes() {
    return std::max(DLGWINDOWEXTRA, DWLP_USER + static_cast<int>(sizeof(LONG_PTR)));
}

void RegisterDialogClass() {
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSA wc{};
        wc.style = CS_DBLCLKS | CS_SAVEBITS;
        wc.lpfnWndProc = DefDlgProcA;
        wc.cbWndExtra = DialogExtraBytes();
        wc.lpszClassName = DialogClass;
        RegisterClassA(&wc);
    });
}

// Null when the window has no dialog procedure (yet), in which case DefDlgProcA goes straight to
// its default handling.
DLGPROC DialogProcOf(HWND dialog) {
    return reinterpret_cast<DLGPROC>(GetWindowLongPtrA(dialog, DWLP_DLGPROC));
}

// Messages whose result the dialog procedure answers directly instead of through DWLP_MSGRESULT.
bool AnswersDirectly(UINT msg) {
    switch (msg) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_INITDIALOG:
    case 0x0037: // WM_QUERYDRAGICON
    case 0x0039: // WM_COMPAREITEM
    case 0x002E: // WM_VKEYTOITEM
    case 0x002F: // WM_CHARTOITEM
        return true;
    default:
        return false;
    }
}

// Tells through `owned` whether the caller got a new font that must be deleted in the end, or the
// shared stock font, which must not be.
HFONT FontOfTemplate(const DialogTemplate& t, bool* owned) {
    *owned = false;
    if (!(t.style & DS_SETFONT))
        return static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    LOGFONTA log{};
    // A negative height asks for the character height without internal leading. At 96 dots per
    // inch, 8 points give 8 * 96 / 72 = 10.67, rounded to 11, so -11.
    log.lfHeight = -MulDiv(t.pointSize, 96, 72);
    log.lfWeight = t.extended ? t.weight : FW_NORMAL;
    log.lfItalic = t.italic;
    log.lfCharSet = t.charSet;
    // The structure was zeroed, so a face name cut at this length still ends in a null.
    std::strncpy(log.lfFaceName, t.face.c_str(), LF_FACESIZE - 1);
    *owned = true;
    return CreateFontIndirectA(&log);
}

// Tests each control's own WS_VISIBLE bit, not IsWindowVisible, which would fail for every control
// while the dialog is still hidden, as it is during creation.
HWND FirstTabStop(HWND dialog) {
    for (HWND c = GetWindow(dialog, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
        auto style = static_cast<DWORD>(GetWindowLongA(c, GWL_STYLE));
        if ((style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED))
            return c;
    }
    return nullptr;
}

const void* FindDialogTemplate(HINSTANCE instance, LPCSTR name, std::size_t* size) {
    HRSRC resource = FindResourceA(instance, name, RT_DIALOG);
    if (resource == nullptr)
        return nullptr;
    *size = SizeofResource(instance, resource);
    return LockResource(LoadResource(instance, resource));
}

// Once the window exists, a failure is undone by DestroyWindow, which takes the controls made so
// far with it. `modal` changes nothing in the building; it is only recorded for EndDialog.
HWND CreateFromTemplate(HINSTANCE instance, const void* data, std::size_t size, HWND owner, DLGPROC proc,
                        LPARAM param, bool modal) {
    RegisterStandardControls();
    RegisterDialogClass();
    InstallRemoteControl();
    InstallSystemMenu();
    SelectDisplayPresenter();
    auto parsed = ParseDialogTemplate(data, size);
    if (!parsed) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    const DialogTemplate& t = *parsed;
    bool ownedFont = false;
    HFONT font = FontOfTemplate(t, &ownedFont);
    SIZE units = DialogBaseUnitsOf(font);
    // With base units of 6 by 13 pixels, a control 50 units wide becomes 50 * 6 / 4 = 75 pixels,
    // and one 14 units high becomes 22.75, rounded to 23.
    auto pixelsX = [&](int v) { return MulDiv(v, units.cx, 4); };
    auto pixelsY = [&](int v) { return MulDiv(v, units.cy, 8); };

    // Created hidden whatever the template says, so that controls can be added and WM_INITDIALOG
    // can change them before anything is seen. The template's own bit is looked at again at the
    // end.
    DWORD style = t.style & ~WS_VISIBLE;
    DWORD exStyle = t.exStyle;
    if (t.style & DS_MODALFRAME)
        exStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
    // A dialog used as a page inside another one: it loses its caption and becomes a child, so its
    // position stays relative to the parent and the placement below is skipped.
    if (t.style & DS_CONTROL) {
        style = (style & ~(WS_CAPTION | WS_SYSMENU)) | WS_CHILD;
        exStyle |= WS_EX_CONTROLPARENT;
    }
    // The template gives the client size, and the frame is added around it. The left and top edges
    // can turn negative, so the size is taken as a difference: -3 to 303 is 306 wide.
    RECT rect{0, 0, pixelsX(t.cx), pixelsY(t.cy)};
    AdjustWindowRectEx(&rect, style, t.menu.empty() ? FALSE : TRUE, exStyle);
    int width = rect.right - rect.left, height = rect.bottom - rect.top;
    int x = pixelsX(t.x), y = pixelsY(t.y);
    if (!(style & WS_CHILD)) {
        // Placed relative to the owner's client area, or centred with DS_CENTER.
        if (t.style & DS_CENTER) {
            // With an owner from 100 to 500 and a width of 200, x is 100 + (400 - 200) / 2 = 200.
            // A dialog 500 wide gets 50 and overhangs equally on both sides.
            RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
            if (owner)
                GetWindowRect(owner, &area);
            x = area.left + (area.right - area.left - width) / 2;
            y = area.top + (area.bottom - area.top - height) / 2;
        } else if (owner) {
            POINT origin{0, 0};
            ClientToScreen(owner, &origin);
            x += origin.x;
            y += origin.y;
        }
    }
    const char* className = DialogClass;
    std::string classText = t.className.text;
    if (!t.className.empty())
        className = t.className.ordinal ? MAKEINTATOM(t.className.ordinal) : classText.c_str();

    // Has to come right before CreateWindowExA: WM_NCCREATE arrives inside that call, and
    // DefDlgProcA attaches the prepared state then. If no window results, the state is withdrawn
    // so that it does not linger for a later dialog.
    DialogStates::Instance().Prepare(proc, font, ownedFont, modal);
    HWND dialog = CreateWindowExA(exStyle, className, t.title.c_str(), style, x, y, width, height, owner,
                                  nullptr, instance, reinterpret_cast<LPVOID>(param));
    if (dialog == nullptr) {
        DialogStates::Instance().CancelPrepared();
        if (ownedFont)
            DeleteObject(font);
        return nullptr;
    }
    SendMessageA(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

    for (const auto& item : t.items) {
        const char* itemClass = nullptr;
        std::string itemClassText = item.className.text;
        if (item.className.ordinal)
            itemClass = PredefinedClassName(item.className.ordinal);
        else
            itemClass = itemClassText.c_str();
        // The error is set after the destruction, so that calls made while the window goes down
        // cannot replace it.
        if (itemClass == nullptr) {
            DestroyWindow(dialog);
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        LPVOID creation = item.creationData.empty() ? nullptr : const_cast<BYTE*>(item.creationData.data());
        // For a child window the menu argument carries the control id, by which GetDlgItem finds
        // it later.
        HWND control = CreateWindowExA(
            item.exStyle | WS_EX_NOPARENTNOTIFY, itemClass, item.title.text.c_str(), item.style | WS_CHILD,
            pixelsX(item.x), pixelsY(item.y), pixelsX(item.cx), pixelsY(item.cy), dialog,
            reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)), instance, creation);
        if (control == nullptr) {
            DestroyWindow(dialog);
            return nullptr;
        }
        SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        // An ordinal title of an icon static names an icon resource.
        if (item.title.ordinal != 0 && (item.style & SS_TYPEMASK) == SS_ICON &&
            EqualClassName(itemClass, "Static")) {
            HICON icon = LoadIconA(instance, MAKEINTRESOURCEA(item.title.ordinal));
            if (icon)
                SendMessageA(control, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
        }
        // The class has to be checked too, because other classes use the same low style bits for
        // other things: the value of BS_DEFPUSHBUTTON means centred text in a static. Done before
        // WM_INITDIALOG, so the procedure can already ask for the default id.
        if ((item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && EqualClassName(itemClass, "Button"))
            DialogStates::Instance().SetDefaultId(dialog, static_cast<int>(item.id));
    }

    HWND focus = FirstTabStop(dialog);
    INT_PTR setFocus = SendMessageA(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(focus), param);
    // The dialog procedure may destroy the dialog while initialising it. The caller then gets
    // null, which RunModal turns into -1.
    if (!IsWindow(dialog))
        return nullptr;
    // FALSE from the procedure means it has placed the focus itself, so it is left alone.
    if (setFocus && focus)
        SetFocus(focus);
    ShowDefaultFrame(dialog, GetFocus());
    if (t.style & WS_VISIBLE) {
        ShowWindow(dialog, SW_SHOWNORMAL);
        UpdateWindow(dialog);
    }
    return dialog;
}

// A program that makes dialogs shows real message boxes when a display exists.
struct MessageBoxes {
    MessageBoxes() { SetMessageBoxShower(&ShowMessageBox); }
};
// The constructor runs during static initialisation, so no call is needed to install the message
// boxes.
const MessageBoxes installed;

INT_PTR RunModal(HWND dialog, HWND owner) {
    if (dialog == nullptr)
        return -1;
    // Only an owner that was enabled is disabled and later enabled again. One that was already
    // disabled, say by another modal dialog, stays so.
    bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (ownerWasEnabled)
        EnableWindow(owner, FALSE);
    // A modal dialog whose template lacks WS_VISIBLE would otherwise wait unseen with its owner
    // disabled. One ended during WM_INITDIALOG is not shown here, and the loop below does not run.
    if (!IsWindowVisible(dialog) && !DialogStates::Instance().Ended(dialog))
        ShowWindow(dialog, SW_SHOWNORMAL);
    MSG msg;
    bool quit = false;
    int quitCode = 0;
    while (IsWindow(dialog) && !DialogStates::Instance().Ended(dialog)) {
        // Takes messages for all windows of the thread, so the others go on painting while the
        // dialog is up.
        if (!GetMessageA(&msg, nullptr, 0, 0)) {
            quit = true;
            quitCode = static_cast<int>(msg.wParam);
            break;
        }
        if (!IsDialogMessageA(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    // Read before DestroyWindow, since destruction detaches the state that holds the result.
    INT_PTR result = DialogStates::Instance().Result(dialog);
    // The owner is enabled before the dialog goes. A disabled window cannot be activated, so the
    // system would otherwise bring some other window to the front.
    if (ownerWasEnabled)
        EnableWindow(owner, TRUE);
    if (IsWindow(dialog))
        DestroyWindow(dialog);
    if (owner && IsWindow(owner))
        SetActiveWindow(owner);
    if (quit)
        PostQuitMessage(quitCode);
    return result;
}

} // namespace

HWND CreateDialogIndirectParamA(HINSTANCE instance, const void* dialogTemplate, HWND owner, DLGPROC proc,
                                LPARAM param) {
    return CreateFromTemplate(instance, dialogTemplate, UnknownSize, owner, proc, param, false);
}

HWND CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param) {
    std::size_t size = 0;
    const void* data = FindDialogTemplate(instance, templateName, &size);
    if (data == nullptr)
        return nullptr;
    return CreateFromTemplate(instance, data, size, owner, proc, param, false);
}

INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, const void* dialogTemplate, HWND owner, DLGPROC proc,
                                LPARAM param) {
    return RunModal(CreateFromTemplate(instance, dialogTemplate, UnknownSize, owner, proc, param, true),
                    owner);
}

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param) {
    std::size_t size = 0;
    const void* data = FindDialogTemplate(instance, templateName, &size);
    if (data == nullptr)
        return -1;
    return RunModal(CreateFromTemplate(instance, data, size, owner, proc, param, true), owner);
}

// Does not destroy the window, so a dialog procedure may call it and carry on, even from
// WM_INITDIALOG before the loop has started. A modeless dialog remains, hidden, until the program
// destroys it.
BOOL EndDialog(HWND dialog, INT_PTR result) {
    if (!DialogStates::Instance().End(dialog, result)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!DialogStates::Instance().IsModal(dialog))
        ShowWindow(dialog, SW_HIDE);
    // The modal loop looks at the flag when it next gets a message.
    PostMessageA(dialog, WM_NULL, 0, 0);
    return TRUE;
}

LRESULT DefDlgProcA(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE)
        DialogStates::Instance().Attach(dialog);
    if (DLGPROC proc = DialogProcOf(dialog)) {
        // Cleared so that a handled message without a result answers 0 and not that of an earlier
        // message. A message sent to the dialog from inside the procedure clears it again, so the
        // procedure must store its result after such calls.
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 0);
        INT_PTR handled = proc(dialog, msg, wParam, lParam);
        // If the procedure destroyed the dialog, its window memory can no longer be read, and
        // default handling would work on a dead handle.
        if (!IsWindow(dialog))
            return handled;
        // Here even a zero answer is final and skips the default handling.
        if (AnswersDirectly(msg))
            return handled;
        if (handled)
            return GetWindowLongPtrA(dialog, DWLP_MSGRESULT);
    }
    switch (msg) {
    case WM_CLOSE: {
        // A disabled Cancel button blocks closing. Without such a button the command is still
        // posted, with a null handle.
        HWND cancel = GetDlgItem(dialog, IDCANCEL);
        if (cancel && !IsWindowEnabled(cancel))
            return 0;
        PostMessageA(dialog, WM_COMMAND, MAKELONG(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    case WM_ERASEBKGND: {
        RECT r{};
        GetClientRect(dialog, &r);
        // The dialog asks itself for the brush, so the message passes through the dialog
        // procedure, which can choose the background colour.
        HBRUSH brush = reinterpret_cast<HBRUSH>(
            SendMessageA(dialog, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(dialog)));
        FillRect(reinterpret_cast<HDC>(wParam), &r, brush ? brush : GetSysColorBrush(COLOR_3DFACE));
        return 1;
    }
    case WM_SETFONT:
        DialogStates::Instance().SetFont(dialog, reinterpret_cast<HFONT>(wParam));
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(DialogStates::Instance().Font(dialog));
    case DM_GETDEFID: {
        int id = DialogStates::Instance().DefaultId(dialog);
        // Id 1 gives 0x534B0001. IsDialogMessageA checks the high word and falls back to IDOK when
        // it is missing.
        return id ? MAKELONG(static_cast<WORD>(id), DC_HASDEFID) : 0;
    }
    case DM_SETDEFID:
        SetDefaultButton(dialog, static_cast<int>(wParam));
        return TRUE;
    case WM_NEXTDLGCTL: {
        // The meaning of wParam depends on lParam: a window handle when lParam is nonzero,
        // otherwise a direction, with nonzero for the previous control.
        HWND next = lParam ? reinterpret_cast<HWND>(wParam)
                           : GetNextDlgTabItem(dialog, GetFocus(), wParam ? TRUE : FALSE);
        if (next)
            SetDialogFocus(dialog, next);
        return 0;
    }
    case WM_ACTIVATE:
        // The focus comes back to the control that had it.
        if (LOWORD(wParam) != WA_INACTIVE) {
            HWND last = DialogStates::Instance().LastFocus(dialog);
            if (last && IsWindow(last)) {
                SetFocus(last);
                return 0;
            }
            if (HWND first = FirstTabStop(dialog)) {
                SetFocus(first);
                return 0;
            }
        } else if (HWND focus = GetFocus(); focus && IsChild(dialog, focus)) {
            DialogStates::Instance().SetLastFocus(dialog, focus);
        }
        break;
    case WM_NCDESTROY:
        DialogStates::Instance().Detach(dialog);
        break;
    default:
        break;
    }
    return DefWindowProcA(dialog, msg, wParam, lParam);
}

// Converts each edge by itself, so rounding can shift a size by a pixel. With 6 pixels across,
// edges 1 and 2 become 2 and 3, a width of 1, though one unit alone rounds to 2.
BOOL MapDialogRect(HWND dialog, LPRECT rect) {
    if (rect == nullptr || !IsWindow(dialog))
        return FALSE;
    SIZE units = DialogBaseUnitsOf(DialogStates::Instance().Font(dialog));
    *rect = RECT{MulDiv(rect->left, units.cx, 4), MulDiv(rect->top, units.cy, 8),
                 MulDiv(rect->right, units.cx, 4), MulDiv(rect->bottom, units.cy, 8)};
    return TRUE;
}

LONG GetDialogBaseUnits() {
    SIZE units = DialogBaseUnitsOf(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
    return MAKELONG(static_cast<WORD>(units.cx), static_cast<WORD>(units.cy));
}

} // namespace host
