// The dialog item functions: texts, numbers and check states of controls by id.
#include "host/dialog/Controls.h"
#include "host/dialog/Dialog.h"
#include "host/window/MessageApi.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace host {

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND control = GetDlgItem(dialog, id);
    // A missing control gives 0, which callers can't tell from a real answer of 0:
    // IsDlgButtonChecked reports BST_UNCHECKED for an id that does not exist.
    return control ? SendMessageA(control, msg, wParam, lParam) : 0;
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
    HWND control = GetDlgItem(dialog, id);
    return control ? SetWindowTextA(control, text) : FALSE;
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR text, int maxCount) {
    HWND control = GetDlgItem(dialog, id);
    if (control == nullptr) {
        // Leaves an empty string, so that a caller who ignores the count doesn't read an
        // uninitialised buffer.
        if (text && maxCount > 0)
            text[0] = '\0';
        return 0;
    }
    return static_cast<UINT>(GetWindowTextA(control, text, maxCount));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    // The longest text is "-2147483648", 11 characters and the terminator.
    char text[16];
    if (isSigned)
        std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    else
        std::snprintf(text, sizeof text, "%u", value);
    return SetDlgItemTextA(dialog, id, text);
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    // Set before any check, so that each early return below already reports failure.
    if (translated)
        *translated = FALSE;
    char text[64] = {};
    if (GetDlgItemTextA(dialog, id, text, sizeof text) == 0)
        return 0;
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    // The sign is refused here because the range check further down would let "-0" through as an
    // unsigned 0.
    if (*p == '\0' || (!isSigned && *p == '-'))
        return 0;
    char* end = nullptr;
    errno = 0;
    // A 64-bit result holds both the signed and the unsigned 32-bit range. errno is cleared first
    // because strtoll leaves it alone on success.
    long long value = std::strtoll(p, &end, 10);
    while (end && (*end == ' ' || *end == '\t'))
        ++end;
    // Without digits `end` stays at `p`, as the blanks there are already skipped. "12 " passes,
    // while "12 x" stops at the "x" and fails.
    if (end == p || (end && *end != '\0') || errno == ERANGE)
        return 0;
    // 3000000000 is refused as signed but accepted as unsigned.
    if (isSigned ? (value < INT32_MIN || value > INT32_MAX) : (value < 0 || value > UINT32_MAX))
        return 0;
    if (translated)
        *translated = TRUE;
    return static_cast<UINT>(value);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND control = GetDlgItem(dialog, id);
    if (control == nullptr)
        return FALSE;
    SendMessageA(control, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    return static_cast<UINT>(SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0));
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
    // Both ends are included and ids without a control are passed over. A `check` outside the
    // range leaves the whole range unchecked.
    for (int id = first; id <= last; ++id)
        SendDlgItemMessageA(dialog, id, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}

} // namespace host
