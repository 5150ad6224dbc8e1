// The windows and window classes of this process, under one lock.
//
// Window procedures are never called with the lock held: functions look up and copy what they need, drop
// the lock and then send messages.
#pragma once

#include "host/window/Window.h"
#include "host/window/WindowClass.h"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace host {

class WindowTable {
public:
    static WindowTable& Instance();

    std::mutex& Mutex() { return mutex_; }

    // The live window of this process with the handle, or null. The caller holds the lock.
    std::shared_ptr<Window> FindLocked(HWND hwnd) const;
    // The same, taking the lock itself.
    std::shared_ptr<Window> Find(HWND hwnd) const;

    void InsertLocked(const std::shared_ptr<Window>& window);
    void RemoveLocked(HWND hwnd);

    // The top-level windows of this process (any order) and of one thread.
    std::vector<std::shared_ptr<Window>> TopLevelLocked() const;
    std::vector<HWND> WindowsOfThreadLocked(DWORD threadId) const;

    // Classes, by name without regard to case, or by atom when the name is MAKEINTATOM.
    std::shared_ptr<WindowClass> FindClassLocked(LPCSTR name) const;
    ATOM AddClassLocked(std::shared_ptr<WindowClass> windowClass);
    void RemoveClassLocked(const std::shared_ptr<WindowClass>& windowClass);

private:
    WindowTable() = default;

    mutable std::mutex mutex_;
    std::unordered_map<DWORD, std::shared_ptr<Window>> windows_;
    std::unordered_map<std::string, std::shared_ptr<WindowClass>> classes_; // key: upper-case name
    ATOM nextAtom_ = 0xC000;
};

// Upper-cases ASCII letters: class names, titles and text searches compare this way.
std::string FoldCase(const std::string& text);

} // namespace host
