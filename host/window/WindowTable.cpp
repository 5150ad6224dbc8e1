// The windows and window classes of this process under one lock.
#include "host/window/WindowTable.h"

#include <cctype>

namespace host {

WindowTable& WindowTable::Instance() {
    static WindowTable* table = new WindowTable; // never destroyed: threads use it while the process exits
    return *table;
}

std::shared_ptr<Window> WindowTable::FindLocked(HWND hwnd) const {
    auto it = windows_.find(HwndValue(hwnd));
    return it == windows_.end() ? nullptr : it->second;
}

std::shared_ptr<Window> WindowTable::Find(HWND hwnd) const {
    std::lock_guard guard(mutex_);
    return FindLocked(hwnd);
}

void WindowTable::InsertLocked(const std::shared_ptr<Window>& window) {
    windows_[HwndValue(window->handle)] = window;
}

void WindowTable::RemoveLocked(HWND hwnd) {
    windows_.erase(HwndValue(hwnd));
}

std::vector<std::shared_ptr<Window>> WindowTable::TopLevelLocked() const {
    std::vector<std::shared_ptr<Window>> result;
    for (const auto& [value, window] : windows_)
        if (!window->isChild())
            result.push_back(window);
    return result;
}

std::vector<HWND> WindowTable::WindowsOfThreadLocked(DWORD threadId) const {
    std::vector<HWND> result;
    for (const auto& [value, window] : windows_)
        if (window->threadId == threadId)
            result.push_back(window->handle);
    return result;
}

std::shared_ptr<WindowClass> WindowTable::FindClassLocked(LPCSTR name) const {
    if (name == nullptr)
        return nullptr;
    // A MAKEINTATOM name is a small number, not an address, so it is sorted out before FoldCase
    // would read it as text.
    if (IS_INTRESOURCE(name)) {
        auto atom = static_cast<ATOM>(reinterpret_cast<UINT_PTR>(name));
        for (const auto& [key, windowClass] : classes_)
            if (windowClass->atom == atom)
                return windowClass;
        return nullptr;
    }
    auto it = classes_.find(FoldCase(name));
    return it == classes_.end() ? nullptr : it->second;
}

ATOM WindowTable::AddClassLocked(std::shared_ptr<WindowClass> windowClass) {
    windowClass->atom = nextAtom_++;
    // ATOM has 16 bits: after 0xFFFF the increment gives 0, and numbering restarts at 0xC000.
    if (nextAtom_ == 0)
        nextAtom_ = 0xC000;
    // Read before the pointer is moved into the map.
    ATOM atom = windowClass->atom;
    classes_[FoldCase(windowClass->name)] = std::move(windowClass);
    return atom;
}

void WindowTable::RemoveClassLocked(const std::shared_ptr<WindowClass>& windowClass) {
    classes_.erase(FoldCase(windowClass->name));
}

std::string FoldCase(const std::string& text) {
    std::string folded = text;
    // toupper needs an unsigned char value; 0xE9 in a signed char would be negative.
    for (char& c : folded)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return folded;
}

} // namespace host
