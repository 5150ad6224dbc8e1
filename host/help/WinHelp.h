// Help (WinHelp): topics, "What's This?" popups and the help file they come from.
#pragma once

#include "host/window/Messages.h"
#include "host/window/UserTypes.h"

namespace host {

// WinHelpA commands.
inline constexpr UINT HELP_CONTEXT = 0x0001;
inline constexpr UINT HELP_QUIT = 0x0002;
inline constexpr UINT HELP_CONTENTS = 0x0003;
inline constexpr UINT HELP_CONTEXTMENU = 0x000A;
inline constexpr UINT HELP_FINDER = 0x000B;
inline constexpr UINT HELP_WM_HELP = 0x000C;

// WinHelpA over the suite's help files: a help file is a resource file (built by orbrc from a script)
// that holds each topic as an "HTML" resource whose id is its context number, and the short texts of
// controls as strings whose ids are their help ids, in one or more languages (chosen as LoadStringA
// chooses them).
// - HELP_CONTEXT (data: the context number) opens that topic; HELP_CONTENTS and HELP_FINDER open the
//   contents, topic 1. The topic is written as an HTML file
//   into the temporary directory and opened with the desktop's opener (ShellExecuteA); when no opener
//   can be started, host's help window shows its text instead.
// - HELP_WM_HELP (window: the control; data: the control-id/help-id pairs ending in 0, 0) shows the
//   control's text in a "What's This?" popup beside it, a small bordered window that closes on the next
//   click or key. HELP_CONTEXTMENU first shows a one-item "What's This?" menu at the pointer (beside
//   the control when the pointer's place is not known); choosing it shows the popup.
// - HELP_QUIT closes the help windows and popups this process opened.
// A missing help file, topic, control entry or text answers FALSE and shows nothing, as Windows does.
// Every request and its outcome is appended as one line to $ORB_ROOT/run/help.log ("file: command
// data: outcome"), for tests and for a user without a display.
BOOL WinHelpA(HWND window, LPCSTR helpFile, UINT command, ULONG_PTR data);

} // namespace host
