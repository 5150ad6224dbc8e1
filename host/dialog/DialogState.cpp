// The dialog manager's record of each dialog of this process, and the dialog helpers built on it.
#include "host/dialog/DialogState.h"

#include "host/base/NoCase.h"
#include "host/dialog/Controls.h"
#include "host/dialog/Dialog.h"
#include "host/gdi/Gdi.h"
#include "host/gdi/Text.h"
#include "host/window/MessageApi.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"

namespace host {
namespace {

// Keeps one record per dialog window in a mutex-guarded map that all threads share, and hands a
// new dialog's settings to its record through a thread-local slot. Prepare fills the slot before
// the window is created, Attach empties it into a record once the handle exists, and Detach
// removes the record with the font it owns. The lookups in between take the lock and give a
// neutral answer for a window that has no record. The free functions at the end measure fonts and
// use the records to keep the default button, its frame and the focus in step.
struct Prepared {
    DLGPROC proc = nullptr;
    HFONT font = nullptr;
    bool ownsFont = false;
    bool modal = false;
    bool set = false;
};
// One slot per thread: a window is created on its caller's thread, so two threads opening dialogs
// at once can't take each other's settings.
thread_local Prepared prepared;

} // namespace

DialogStates& DialogStates::Instance() {
    // Allocated once and never deleted, so the records stay usable while other static objects are
    // destroyed at exit.
    static auto* states = new DialogStates;
    return *states;
}

void DialogStates::Prepare(DLGPROC proc, HFONT font, bool ownsFont, bool modal) {
    prepared = Prepared{proc, font, ownsFont, modal, true};
}

void DialogStates::CancelPrepared() {
    // Settings that no Attach took would otherwise go to the next dialog created on this thread.
    // The font is only forgotten here, not deleted, even when ownsFont was set.
    prepared = Prepared{};
}

void DialogStates::Attach(HWND dialog) {
    DialogState state;
    DLGPROC proc = nullptr;
    // Without a Prepare the dialog still gets a record, with no font, not modal and a null
    // procedure.
    if (prepared.set) {
        state.font = prepared.font;
        state.ownsFont = prepared.ownsFont;
        state.modal = prepared.modal;
        proc = prepared.proc;
        // Emptied at once, so a second dialog created while this one is being built doesn't
        // inherit the same procedure and font.
        prepared = Prepared{};
    }
    {
        std::lock_guard guard(mutex_);
        states_[dialog] = state;
    }
    SetWindowLongPtrA(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
}

void DialogStates::Detach(HWND dialog) {
    DialogState state;
    {
        std::lock_guard guard(mutex_);
        auto it = states_.find(dialog);
        if (it == states_.end())
            return;
        // Copied and erased under one lock: a second Detach finds nothing and can't delete the
        // font twice, and the deletion itself runs unlocked.
        state = it->second;
        states_.erase(it);
    }
    if (state.ownsFont && state.font)
        DeleteObject(state.font);
}

bool DialogStates::IsDialog(HWND hwnd) {
    std::lock_guard guard(mutex_);
    return states_.count(hwnd) > 0;
}

bool DialogStates::End(HWND dialog, INT_PTR result) {
    std::lock_guard guard(mutex_);
    auto it = states_.find(dialog);
    if (it == states_.end())
        return false;
    // Only marks the record; the window is not destroyed here, and the result stays readable until
    // Detach.
    it->second.ended = true;
    it->second.result = result;
    return true;
}

bool DialogStates::Ended(HWND dialog) {
    std::lock_guard guard(mutex_);
    auto it = states_.find(dialog);
    // No record counts as ended, so waiting on this also finishes when the dialog was detached
    // without End.
    return it == states_.end() || it->second.ended;
}

bool DialogStates::IsModal(HWND dialog) {
    std::lock_guard guard(mutex_);
    auto it = states_.find(dialog);
    return it != states_.end() && it->second.modal;
}

INT_PTR DialogStates::Result(HWND dialog) {
    std::lock_guard guard(mutex_);
    auto it = states_.find(dialog);
    return it == states_.end() ? 0 : it->second.result;
}

HFONT DialogStates::Font(HWND dialog) {
    std::lock_guard guard(mutex_);
    auto it = states_.find(dialog);
    return it == states_.end() ? nullptr : it->second.font;
}

void DialogStates::SetFont(HWND dialog, HFONT font) {
    std::lock_guard guard(mutex_);
    auto it = states_.find(dialog);
    // Setting the same font again must return before the deletion below, which would destroy a
    // font still in use; its ownership is kept too.
    if (it == states_.end() || it->second.font == font)
        return;
    if (it->second.ownsFont && it->second.font)
        DeleteObject(it->second.font);
    it->second.font = font;
    // The new font stays the caller's: neither Detach nor a later SetFont deletes it.
    it->second.ownsFont = false;
}

int DialogStates::DefaultId(HWND dialog) {
    std::lock_guard guard(mutex_);
    auto it = states_.find(dialog);
    return it == states_.end() ? 0 : it->second.defaultId;
}

void DialogStates::SetDefaultId(HWND dialog, int id) {
    std::lock_guard guard(mutex_);
    auto it = states_.find(dialog);
    if (it != states_.end())
        it->second.defaultId = id;
}

HWND DialogStates::LastFocus(HWND dialog) {
    std::lock_guard guard(mutex_);
    auto it = states_.find(dialog);
    return it == states_.end() ? nullptr : it->second.lastFocus;
}

void DialogStates::SetLastFocus(HWND dialog, HWND focus) {
    std::lock_guard guard(mutex_);
    auto it = states_.find(dialog);
    if (it != states_.end())
        it->second.lastFocus = focus;
}

SIZE DialogBaseUnitsOf(HFONT font) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE size{};
    GetTextExtentPoint32A(dc, letters, 52, &size);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    DeleteDC(dc);
    // The average of 52 letters, rounded to nearest: a width of 327 gives 327 / 26 = 12 and (12 +
    // 1) / 2 = 6, while 338 gives 13 and then 7.
    return SIZE{(size.cx / 26 + 1) / 2, tm.tmHeight};
}

void SetDefaultButton(HWND dialog, int id) {
    // Read before SetDefaultId overwrites it. The old button is made plain only if it reports
    // itself as the default push button, so other controls keep their style.
    int previous = DialogStates::Instance().DefaultId(dialog);
    if (HWND old = GetDlgItem(dialog, previous);
        old && previous != id && (SendMessageA(old, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
        SendMessageA(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    // Stored even when no control has this id or it isn't a push button; only the restyling
    // depends on that.
    DialogStates::Instance().SetDefaultId(dialog, id);
    if (HWND now = GetDlgItem(dialog, id);
        now && (SendMessageA(now, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON))
        SendMessageA(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

void ShowDefaultFrame(HWND dialog, HWND focus) {
    if (dialog == nullptr || !DialogStates::Instance().IsDialog(dialog))
        return;
    // Only plain push buttons change their look: an owner-drawn one draws what it wants.
    auto pushCode = [](HWND c) -> LRESULT {
        auto type = static_cast<DWORD>(GetWindowLongA(c, GWL_STYLE)) & BS_TYPEMASK;
        if (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON)
            return 0;
        return SendMessageA(c, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON);
    };
    // Only a direct child of the dialog counts; a button nested deeper leaves the frame with the
    // default button.
    bool focusIsPush = focus != nullptr && GetParent(focus) == dialog && pushCode(focus) != 0;
    HWND framed = focusIsPush ? focus : GetDlgItem(dialog, DialogStates::Instance().DefaultId(dialog));
    // Visits each direct child, so a frame left on an earlier button is removed as well. Only
    // buttons whose look must change get a message, and the stored default id is untouched.
    for (HWND c = GetWindow(dialog, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
        LRESULT code = pushCode(c);
        if (c == framed && (code & DLGC_UNDEFPUSHBUTTON))
            SendMessageA(c, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        else if (c != framed && (code & DLGC_DEFPUSHBUTTON))
            SendMessageA(c, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    }
}

void SetDialogFocus(HWND dialog, HWND control) {
    if (SendMessageA(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        SendMessageA(control, 0x00B1 /* EM_SETSEL */, 0, -1);
    SetFocus(control);
    // Stored after SetFocus, so this control replaces whatever the focus handlers stored during
    // the call.
    DialogStates::Instance().SetLastFocus(dialog, control);
}

bool EqualClassName(LPCSTR className, const char* predefined) {
    // An atom is a number in pointer form with no text to read, so it must be turned away before
    // the comparison; it gives false.
    if (className == nullptr || IS_INTRESOURCE(className))
        return false;
    return EqualNoCase(className, predefined);
}

} // namespace host
