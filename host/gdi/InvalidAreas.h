// The invalid areas of the windows of this process (private to host/gdi).
#pragma once

#include "host/gdi/GdiTypes.h"

#include <mutex>
#include <optional>
#include <unordered_map>

namespace host {

struct MessageFilter;

struct InvalidArea {
    RECT rect{}; // client coordinates; empty when only the frame needs drawing
    bool erase = false;
    bool frame = false;
};

class InvalidAreas {
public:
    static InvalidAreas& Instance();

    void Add(HWND hwnd, const RECT& rect, bool erase, bool frame);
    // Takes the area away (BeginPaint validates).
    std::optional<InvalidArea> Take(HWND hwnd);
    std::optional<InvalidArea> Peek(HWND hwnd);
    void Validate(HWND hwnd, const RECT* rect);
    void Forget(HWND hwnd);
    // The window of a thread that needs painting, parents before their children.
    HWND Next(DWORD threadId, const MessageFilter& filter);

private:
    InvalidAreas() = default;
    std::mutex mutex_;
    std::unordered_map<HWND, InvalidArea> areas_;
};

} // namespace host
