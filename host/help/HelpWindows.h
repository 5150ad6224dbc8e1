// The windows of the help service (private to host/help): the "What's This?" popup and host's own help
// window for a topic when no browser can be started.
#pragma once

#include "host/window/UserTypes.h"

#include <string>

namespace host::help {

// Shows `text` (system code page) in a popup just below `control` (or at `place`, screen coordinates,
// when control is null): bordered, in the tooltip colours, wrapped to at most 300 pixels, closed by the
// next click or key or when it loses the focus. Answers the popup, or null when it cannot be made.
HWND ShowPopup(HWND control, POINT place, const std::string& text);

// Shows a topic's title and text (UTF-8 HTML, shown as text) in host's help window, reusing the one
// window this process has. Answers it, or null.
HWND ShowTopicWindow(HWND owner, const std::string& html);

// Closes every popup and help window of this process (HELP_QUIT).
void CloseHelpWindows();

} // namespace host::help
