// Message queues, messages and timers.
//
// Every thread that owns a window or asks for messages has a queue. Posted messages wait in it; sent
// messages are served whenever the receiving thread looks at its queue (GetMessage, PeekMessage, WaitMessage)
// or waits for a message it sent itself, before any posted message. A message to a window of another
// process of the session travels over the desktop (Desktop.h): integer parameters cross as they are,
// pointers do not, except the block of WM_COPYDATA and the text of WM_SETTEXT/WM_GETTEXT, which are copied.
#pragma once

#include "host/window/UserTypes.h"

namespace host {

// PostMessageA: queues the message for the window's thread (any thread, any process of the session) and
// returns at once. FALSE with ERROR_INVALID_WINDOW_HANDLE for no window (a dead process's window fails at
// once), ERROR_MESSAGE_SYNC_ONLY for messages that carry pointers (WM_COPYDATA, the text messages),
// ERROR_NOT_ENOUGH_QUOTA when the queue holds 10,000 messages. A NULL window posts to the calling thread.
// A post to another process whose queue is full is not refused but held: the receiver stops reading the
// sender until the queue has room, so nothing is lost and the sender waits once its socket is full.
BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// PostThreadMessageA: queues a message without window for a thread of this process that has a queue
// (ERROR_INVALID_THREAD_ID otherwise; threads of other processes are not reached).
BOOL PostThreadMessageA(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
// PostQuitMessage: the next GetMessage of this thread that finds no posted message answers WM_QUIT with
// the code, whatever its filter; in nested loops that is the innermost one.
void PostQuitMessage(int exitCode);

// SendMessageA: on the window's thread the procedure is called directly; otherwise the message goes to the
// owner thread and the sender waits for the result, serving messages sent to itself meanwhile. 0 with
// ERROR_INVALID_WINDOW_HANDLE for no window, also when the owner process dies while the sender waits.
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// SendMessageTimeoutA: the same with a limit in ms; 0 with ERROR_TIMEOUT when it passes (the receiver still
// handles the message, its result is dropped). SMTO_BLOCK serves no sent messages while waiting;
// SMTO_ABORTIFHUNG fails at once when the receiving thread has not looked at its queue for 5 seconds.
// A receiver that ends fails the send at once whether or not SMTO_ERRORONEXIT is given;
// SMTO_NOTIMEOUTIFNOTHUNG is not honoured (the time-out always counts).
LRESULT SendMessageTimeoutA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeout,
                            PDWORD_PTR result);
// InSendMessage: TRUE while this thread handles a message sent from another thread or process.
BOOL InSendMessage();

// GetMessageA: waits for a message (sent messages are served meanwhile); posted messages in order, then
// WM_QUIT, then keyboard input as key messages for the focus (KeyInput.h), then due timers. A window filter takes that window and its children, (HWND)-1 only messages
// without window; min = max = 0 takes every number. Answers 0 for WM_QUIT, -1 for a bad window filter.
BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax);
// PeekMessageA: the same without waiting; PM_REMOVE takes the message, PM_NOREMOVE leaves it.
BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
// WaitMessage: waits until a message arrives that the last GetMessage/PeekMessage did not see.
BOOL WaitMessage();
// MsgWaitForMultipleObjects: waits for one of the kernel objects (WAIT_OBJECT_0 + n; with waitAll, all of
// them and input) or for new queue input of the QS_* kinds (WAIT_OBJECT_0 + count), or the time-out
// (WAIT_TIMEOUT). Sent messages are not served by it. Kernel objects are looked at every few milliseconds.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                                DWORD wakeMask);
// GetQueueStatus: the QS_* kinds waiting in the queue (high word: new since the last call; low word: all).
DWORD GetQueueStatus(UINT flags);
// TranslateMessage: posts WM_CHAR for a WM_KEYDOWN (WM_SYSCHAR for a WM_SYSKEYDOWN, lParam kept) of a key
// that types a character: letters after Shift's state, Ctrl+letter its control character (1 to 26);
// TRUE for key messages.
BOOL TranslateMessage(const MSG* msg);
// DispatchMessageA: calls the window's procedure (a timer's procedure for WM_TIMER with one); answers its
// result. Messages without a window are not dispatched.
LRESULT DispatchMessageA(const MSG* msg);
// The help mode of the caption's "?" (SC_CONTEXTHELP) for the calling thread: its next click is taken by
// DispatchMessageA and sent to the window clicked as WM_HELP (with the point), a key ends it.
void EnterContextHelpMode();
// GetMessageTime: the time stamp (GetTickCount) of the last message taken.
LONG GetMessageTime();

// SetTimer: a timer of a window of this thread (its id) or of the thread (a new id, for hwnd NULL); a timer
// of the same window and id is replaced. WM_TIMER (lParam = the procedure) is made when the queue has
// nothing else and the timer is due; several elapsed periods give one message. Periods are clamped to
// USER_TIMER_MINIMUM..USER_TIMER_MAXIMUM. 0 for a window of another thread.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
// KillTimer: stops it; FALSE when there is none. Destroying a window kills its timers.
BOOL KillTimer(HWND hwnd, UINT_PTR id);

} // namespace host
