// The rich edit control's language options (EM_SETLANGOPTIONS, EM_GETLANGOPTIONS).
#pragma once

#include "host/window/UserTypes.h"

namespace host {

// Windows keeps IMF_* bits per control (IMF_UIFONTS: draw with the user-interface font of the text's
// script); host's "RichEdit" draws all its text in the one font of its character format, so it keeps no
// options: the messages reach DefWindowProcA and answer 0.
inline constexpr UINT EM_SETLANGOPTIONS = 0x0478; // WM_USER + 120
inline constexpr UINT EM_GETLANGOPTIONS = 0x0479; // WM_USER + 121
inline constexpr LPARAM IMF_UIFONTS = 0x0020;

} // namespace host
