// Window data: the GetWindowLong and SetWindowLong slots.
#include "host/window/WindowApi.h"

#include "host/base/LastError.h"
#include "host/window/Desktop.h"
#include "host/window/MessageApi.h"
#include "host/window/Messages.h"
#include "host/window/Presenter.h"
#include "host/window/WindowApiShared.h"
#include "host/window/WindowTable.h"

#include <cstring>

namespace host {

using namespace windowapi;

namespace {

enum class Slot { Failed, Done };

// Reads or writes a window's slot; size is 4 for the LONG functions, 8 for the LONG_PTR ones.
LONG_PTR AccessWindowLong(HWND hwnd, int index, bool write, LONG_PTR value, std::size_t size) {
    auto window = Local(hwnd);
    if (!window) {
        WindowSummary summary;
        // The summary offers only the two style values, and only for reading. Other reads of such
        // a window are denied, and a write goes on to the error below, which tells a foreign
        // window from an unknown handle.
        if (!write && Summarize(hwnd, &summary)) {
            if (index == GWL_STYLE)
                return static_cast<LONG>(summary.style);
            if (index == GWL_EXSTYLE)
                return static_cast<LONG>(summary.exStyle);
            SetLastError(ERROR_ACCESS_DENIED);
            return 0;
        }
        SetLastError(Desktop::Current().IsForeign(hwnd) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    bool narrow = size == sizeof(LONG);
    // Where pointers are 8 bytes, a 4-byte LONG cannot carry these values, so callers must use the
    // LONG_PTR functions. Where both are 4 bytes the last condition is false and the slots stay
    // open.
    if (narrow && (index == GWL_WNDPROC || index == GWL_HINSTANCE || index == GWL_HWNDPARENT) &&
        sizeof(void*) > sizeof(LONG)) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    if (index == GWL_STYLE || index == GWL_EXSTYLE) {
        DWORD old = 0;
        {
            // The lock covers just the read, so the window procedure does not run under it when
            // the messages below are sent.
            std::lock_guard guard(Table().Mutex());
            old = index == GWL_STYLE ? window->style : window->exStyle;
        }
        if (!write)
            return static_cast<LONG>(old);
        struct {
            DWORD styleOld, styleNew;
        } change{old, static_cast<DWORD>(value)};
        // The index is negative and keeps its sign when widened, so a procedure that casts it back
        // to int gets GWL_STYLE as -16.
        WPARAM which = static_cast<WPARAM>(static_cast<LONG_PTR>(index));
        // The procedure receives a pointer to the local structure and may alter styleNew; whatever
        // it leaves there is what gets stored.
        SendMessageA(hwnd, WM_STYLECHANGING, which, reinterpret_cast<LPARAM>(&change));
        {
            std::lock_guard guard(Table().Mutex());
            (index == GWL_STYLE ? window->style : window->exStyle) = change.styleNew;
        }
        // Sent after the store, so a handler that reads the style back sees the new value.
        SendMessageA(hwnd, WM_STYLECHANGED, which, reinterpret_cast<LPARAM>(&change));
        return static_cast<LONG>(old);
    }
    std::lock_guard guard(Table().Mutex());
    LONG_PTR* field = nullptr;
    LONG_PTR scratch = 0;
    switch (index) {
    case GWL_WNDPROC:
        // The old procedure is saved before the write, so a caller that subclasses the window can
        // pass it to CallWindowProcA. A null procedure is refused and the old one stays in place.
        scratch = reinterpret_cast<LONG_PTR>(window->proc);
        if (write) {
            if (value == 0) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return 0;
            }
            window->proc = reinterpret_cast<WNDPROC>(value);
        }
        return scratch;
    case GWL_HINSTANCE:
        scratch = reinterpret_cast<LONG_PTR>(window->instance);
        if (write)
            window->instance = reinterpret_cast<HINSTANCE>(value);
        return scratch;
    case GWL_HWNDPARENT:
        // One index serves two links: a child answers its parent, another window its owner. A
        // write replaces only the owner; a child's parent link stays as it is.
        scratch = reinterpret_cast<LONG_PTR>(window->isChild() ? window->parent : window->owner);
        if (write && !window->isChild())
            window->owner = reinterpret_cast<HWND>(value);
        return scratch;
    case GWL_ID:
        field = &window->id;
        break;
    case GWL_USERDATA:
        field = &window->userData;
        break;
    default:
        // The whole access must fit in the extra bytes. With 8 of them, a 4-byte access at index 4
        // passes (4 + 4 = 8), but an 8-byte one fails (4 + 8 = 12). Negative indexes are caught
        // before the cast to an unsigned type.
        if (index < 0 || static_cast<std::size_t>(index) + size > window->extra.size()) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        {
            auto* bytes = window->extra.data() + index;
            LONG_PTR old = 0;
            if (narrow) {
                LONG v;
                // The index may be any byte offset, so the value is copied with memcpy and needs
                // no alignment.
                std::memcpy(&v, bytes, sizeof v);
                old = v;
                if (write) {
                    v = static_cast<LONG>(value);
                    std::memcpy(bytes, &v, sizeof v);
                }
            } else {
                std::memcpy(&old, bytes, sizeof old);
                if (write)
                    std::memcpy(bytes, &value, sizeof value);
            }
            return old;
        }
    }
    LONG_PTR old = *field;
    // A LONG write fills the whole field with the sign-extended value: writing -1 leaves -1 for a
    // later LONG_PTR read too.
    if (write)
        *field = narrow ? static_cast<LONG>(value) : value;
    return narrow ? static_cast<LONG>(old) : old;
}

} // namespace

LONG GetWindowLongA(HWND hwnd, int index) {
    return static_cast<LONG>(AccessWindowLong(hwnd, index, false, 0, sizeof(LONG)));
}

LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
    // An old value of 0 is a valid answer, so the caller can recognise a failure only by a last
    // error that was 0 beforehand.
    SetLastError(0);
    return static_cast<LONG>(AccessWindowLong(hwnd, index, true, value, sizeof(LONG)));
}

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
    return AccessWindowLong(hwnd, index, false, 0, sizeof(LONG_PTR));
}

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
    SetLastError(0);
    return AccessWindowLong(hwnd, index, true, value, sizeof(LONG_PTR));
}

BOOL IsCloseEnabled(HWND hwnd) {
    std::lock_guard guard(Table().Mutex());
    auto window = Table().FindLocked(hwnd);
    // An unknown window counts as enabled.
    return !window || window->closeEnabled ? TRUE : FALSE;
}

void SetCloseEnabled(HWND hwnd, BOOL enabled) {
    {
        std::lock_guard guard(Table().Mutex());
        auto window = Table().FindLocked(hwnd);
        // Setting the state it already has returns early, so the caption is not redrawn for
        // nothing. The lock is released before Notify runs.
        if (!window || window->closeEnabled == (enabled != FALSE))
            return;
        window->closeEnabled = enabled != FALSE;
    }
    Notify(hwnd, Presenter::Retitled); // the caption is drawn again
}

} // namespace host
