// The real message box of MessageBoxA when a display exists (private to host/dialog).
#pragma once

#include "host/window/UserTypes.h"

namespace host {

// A modal dialog with the type's icon, the text and buttons (OK; OK and Cancel; Yes and No), centred;
// answers the button chosen, or -1 without a display.
int ShowMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

} // namespace host
