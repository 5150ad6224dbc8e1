// The clipboard of the desktop session: one for every process of one ORB_ROOT and user (Desktop.h).
//
// One thread at a time has it open, for a window (or for no window); the open clipboard is a lock under
// $ORB_ROOT/run/desktop/, released by the kernel when the process dies, and its content is written there
// atomically when the opener closes it, so another process sees all of a change or none of it. Data are
// global memory blocks (host/base/GlobalMemory.h): the clipboard takes the blocks it is given and hands
// out blocks of its own. CF_TEXT, CF_OEMTEXT and CF_UNICODETEXT are converted into one another on demand
// by the code page of the process that put the text, as Windows does by the text's locale. Unlike Windows,
// there is no delayed rendering, no clipboard viewer chain and no WM_DESTROYCLIPBOARD to the old owner.
#pragma once

#include "host/base/GlobalMemory.h"
#include "host/window/UserTypes.h"

namespace host {

inline constexpr UINT CF_TEXT = 1;
inline constexpr UINT CF_OEMTEXT = 7;
inline constexpr UINT CF_UNICODETEXT = 13;

inline constexpr LONG ERROR_CLIPBOARD_NOT_OPEN = 1418;

// OpenClipboard: opens the clipboard for this thread and window (null: no window). TRUE again for the same
// window and thread while it is open; FALSE with ERROR_ACCESS_DENIED while another window, thread or
// process has it open, ERROR_INVALID_WINDOW_HANDLE for a window that does not exist.
BOOL OpenClipboard(HWND window);
// CloseClipboard: closes it and publishes what changed; FALSE with ERROR_CLIPBOARD_NOT_OPEN when this
// thread has not opened it. When the change cannot be written, the clipboard closes unchanged and the
// answer is FALSE with the file system's error.
BOOL CloseClipboard();
// EmptyClipboard: frees every datum and makes the opener's window the owner; FALSE with
// ERROR_CLIPBOARD_NOT_OPEN when this thread has not opened it.
BOOL EmptyClipboard();
// SetClipboardData: puts the block under the format, replacing (and freeing) what the format held; the
// block is the clipboard's from then on. Answers the block; null with ERROR_CLIPBOARD_NOT_OPEN,
// ERROR_INVALID_PARAMETER for format 0 or a null block (delayed rendering is not offered).
HANDLE SetClipboardData(UINT format, HANDLE data);
// GetClipboardData: the clipboard's block of the format (a text format converted from another one when
// needed), valid until this thread closes or empties the clipboard; null with ERROR_CLIPBOARD_NOT_OPEN, or
// null when the format is not there.
HANDLE GetClipboardData(UINT format);
// IsClipboardFormatAvailable: whether the format is there or can be converted to; needs no opening.
BOOL IsClipboardFormatAvailable(UINT format);
// CountClipboardFormats: the number of formats EnumClipboardFormats lists; needs no opening.
int CountClipboardFormats();
// EnumClipboardFormats: the format after `format` (0: the first), in the order they were put, followed by
// the text formats that can be converted to; 0 with last error 0 after the last, 0 with
// ERROR_CLIPBOARD_NOT_OPEN when this thread has not opened the clipboard.
UINT EnumClipboardFormats(UINT format);
// GetClipboardOwner: the window that last emptied the clipboard; null when none did or it is gone.
HWND GetClipboardOwner();

} // namespace host
