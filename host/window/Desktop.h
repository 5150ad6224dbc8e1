// The desktop session: every process of one ORB_ROOT and user that has windows or messages windows.
//
// Each process claims a slot (a lock file under $ORB_ROOT/run/desktop/, held while it lives) and listens
// on the Unix socket of that slot. Window handles carry the slot in their top bits, so the owner process
// of any handle is known without asking; a handle whose slot has no live listener is no window, and a
// process that dies closes its socket, so messages to its windows fail at once. Finding windows by class
// and title asks every live slot for its top-level windows. A shared page under run/desktop/ holds the
// session's Z order counter and its foreground window. The messages between processes are declared in
// DesktopProtocol.h; DesktopServer serves the ones that arrive. A root whose socket paths would pass the
// 108 bytes a Unix socket address holds keeps its windows to its own process.
#pragma once

#include "host/window/UserTypes.h"
#include "host/window/WindowSummary.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host {

class DesktopServer;

// Operations on a window of another process, carried out on its owner thread (DesktopProtocol Operate).
enum class WindowOperation : DWORD {
    Show = 1,          // a = SW_* command
    Enable = 2,        // a = enable
    SetForeground = 3, //
    SetPosition = 4,   // a = insert-after handle, b = x, c = y, d = cx, e = cy, f = SWP_* flags
    FindChild = 5,     // a = control id; answers the child's handle value (GetDlgItem)
};

struct OperationArguments {
    std::int64_t a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
};

class Desktop {
public:
    static constexpr int SlotBits = 10;              // 1023 processes per session
    static constexpr int SerialBits = 32 - SlotBits; // window handles a slot gives out before wrapping

    // The session of the current ORB_ROOT, joined on first use (slot, socket, listener).
    static Desktop& Current();
    // The session joined, if any (null before the first window or message to another process).
    static Desktop* IfJoined();

    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    const std::string& root() const { return root_; }
    DWORD slot() const { return slot_; }
    bool joined() const { return slot_ != 0; }

    // A new window handle, unique in the session.
    HWND NewWindowHandle();
    static DWORD SlotOf(HWND hwnd) { return HwndValue(hwnd) >> SerialBits; }
    // A handle that belongs to another process of the session (by its slot).
    bool IsForeign(HWND hwnd) const;
    // The next value of the session's Z order counter.
    std::int64_t NextZStamp();
    HWND Foreground() const;
    void SetForeground(HWND hwnd);
    // Clears the foreground when it is this window.
    void ClearForeground(HWND hwnd);

    // Requests to the owner of a foreign window. Each sets the last error and answers false on failure
    // (ERROR_INVALID_WINDOW_HANDLE when the window or its process is gone).
    bool Describe(HWND hwnd, WindowSummary* summary);
    bool Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    bool Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeout,
              LRESULT* result);
    bool Operate(HWND hwnd, WindowOperation operation, const OperationArguments& arguments, LRESULT* result);
    // The top-level windows of every other live process of the session (unordered).
    std::vector<WindowSummary> ForeignTopLevel();

    std::string SocketPath(DWORD slot) const;

private:
    explicit Desktop(std::string root);
    bool Join();

    std::string root_;
    std::string directory_;
    DWORD slot_ = 0;
    int slotLockFd_ = -1;
    std::atomic<DWORD> nextSerial_{1};
    struct SharedPage;
    SharedPage* shared_ = nullptr;
    std::unique_ptr<DesktopServer> server_;
};

} // namespace host
