// "What's This?" popups and the help window for topics no browser could show.
#include "host/help/HelpWindows.h"

#include "host/base/CodePage.h"
#include "host/gdi/Drawing.h"
#include "host/gdi/Gdi.h"
#include "host/gdi/GdiTypes.h"
#include "host/gdi/Text.h"
#include "host/gdi/WindowPaint.h"
#include "host/kernel/Process.h"
#include "host/help/HelpFile.h"
#include "host/window/MessageApi.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"

#include <algorithm>
#include <mutex>
#include <set>

namespace host::help {

namespace {

// Shows help text in two kinds of window, a short-lived popup and a lasting topic window, which
// share one painting routine. The text travels as the window's own window text: the creating
// function sets it and painting reads it back. Each created window is entered in a locked set and
// leaves it on WM_DESTROY, however it was closed. CloseHelpWindows destroys whatever the set still
// holds.
constexpr const char* kPopupClass = "HostHelpPopup";
constexpr const char* kTopicClass = "HostHelpTopic";
constexpr int kMargin = 6;
constexpr int kPopupWidth = 300, kTopicWidth = 460, kTopicHeight = 320;

// Guards the set below. It is not recursive and WM_DESTROY takes it through Forget, so it must not
// be held while a window is being destroyed.
std::mutex windowsLock;
std::set<HWND> openWindows; // popups and help windows of this process

void Remember(HWND window) {
    std::lock_guard guard(windowsLock);
    openWindows.insert(window);
}
void Forget(HWND window) {
    std::lock_guard guard(windowsLock);
    openWindows.erase(window);
}

// The text a window shows is its window text.
std::string TextOf(HWND window) {
    // Painting sees at most 4095 bytes; the rest of a longer text is not drawn.
    char text[4096] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

void PaintText(HWND window, int colorIndex) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    RECT client{};
    GetClientRect(window, &client);
    FillRect(dc, &client, GetSysColorBrush(colorIndex));
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
    RECT inside{client.left + kMargin, client.top + kMargin, client.right - kMargin, client.bottom - kMargin};
    const std::string text = TextOf(window);
    // The wrapping flags must match those in MeasureText, or the drawn lines would not fit the
    // measured size. DT_NOPREFIX keeps an '&' visible instead of underlining the next letter.
    DrawTextA(dc, text.c_str(), -1, &inside, DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    // The old font goes back before the DC is released; the stock font is not deleted.
    SelectObject(dc, old);
    EndPaint(window, &paint);
}

LRESULT PopupProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT:
        PaintText(window, COLOR_INFOBK);
        return 0;
    // The next click or key, or the focus going elsewhere, closes the popup.
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KILLFOCUS:
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        Forget(window);
        return 0;
    default:
        return DefWindowProcA(window, msg, wParam, lParam);
    }
}

LRESULT TopicProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT:
        PaintText(window, COLOR_WINDOW);
        return 0;
    // Only Escape closes this window. Other plain keys are swallowed, while system keys still
    // reach the default procedure.
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE)
            DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        Forget(window);
        return 0;
    default:
        return DefWindowProcA(window, msg, wParam, lParam);
    }
}

void RegisterClasses() {
    // Both show functions may come here from several threads, yet the classes are registered once
    // per process.
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSA popup{};
        popup.lpfnWndProc = PopupProc;
        popup.lpszClassName = kPopupClass;
        popup.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_INFOBK + 1));
        RegisterClassA(&popup);
        WNDCLASSA topic{};
        topic.lpfnWndProc = TopicProc;
        topic.lpszClassName = kTopicClass;
        topic.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
        RegisterClassA(&topic);
    });
}

// The size the wrapped text needs in the popup's font, at most `width` wide.
SIZE MeasureText(const std::string& text, int width) {
    // No popup exists yet at this point, so the screen's DC serves for measuring.
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    // For a width of 300 the text gets 288 pixels, with a margin of 6 on each side. DT_CALCRECT
    // draws nothing but changes the box to fit, and the margins are added back at the end.
    RECT box{0, 0, width - 2 * kMargin, 0};
    DrawTextA(dc, text.c_str(), -1, &box, DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return SIZE{box.right - box.left + 2 * kMargin, box.bottom - box.top + 2 * kMargin};
}

} // namespace

HWND ShowPopup(HWND control, POINT place, const std::string& text) {
    RegisterClasses();
    const SIZE size = MeasureText(text, kPopupWidth);
    if (control != nullptr) {
        RECT below{};
        GetWindowRect(control, &below);
        // A given control overrides the caller's place.
        place = POINT{below.left + 8, below.bottom + 2};
    }
    // Kept on the screen.
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // The inner maximum keeps the upper bound from going below zero, which clamp does not allow,
    // when the popup is larger than the screen. On a screen 800 wide, a popup of 300 starts at 500
    // at the latest.
    place.x = std::clamp<LONG>(place.x, 0, std::max<LONG>(0, screenWidth - size.cx));
    place.y = std::clamp<LONG>(place.y, 0, std::max<LONG>(0, screenHeight - size.cy));
    // Owned by the control's top-level window, so that it stays above it.
    HWND owner = control;
    while (owner != nullptr && GetParent(owner) != nullptr)
        owner = GetParent(owner);
    // The two extra pixels each way make room for the border, so the client area keeps the
    // measured size.
    HWND popup = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kPopupClass, text.c_str(), WS_POPUP | WS_BORDER,
                                 place.x, place.y, size.cx + 2, size.cy + 2, owner, nullptr, nullptr, nullptr);
    if (popup == nullptr)
        return nullptr;
    // Entered before it is shown and focused, so that Forget finds the entry if one of those steps
    // already closes it.
    Remember(popup);
    ShowWindow(popup, SW_SHOWNORMAL);
    SetForegroundWindow(popup);
    // Key presses and WM_KILLFOCUS reach only the window that has the focus, so without this the
    // popup would miss two of its ways to close.
    SetFocus(popup);
    UpdateWindow(popup);
    return popup;
}

HWND ShowTopicWindow(HWND owner, const std::string& html) {
    RegisterClasses();
    // The title line first, then the text; the window shows text in the system code page.
    const std::string text = Utf8ToAcp(TextOfHtml(html));
    // The search covers windows of other processes too, so the process id below decides whether
    // the one found may be reused.
    HWND window = FindWindowA(kTopicClass, nullptr);
    DWORD process = 0;
    if (window != nullptr)
        GetWindowThreadProcessId(window, &process);
    if (window == nullptr || process != GetCurrentProcessId()) {
        window = CreateWindowExA(0, kTopicClass, text.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                 kTopicWidth, kTopicHeight, owner, nullptr, nullptr, nullptr);
        if (window == nullptr)
            return nullptr;
        Remember(window);
    } else {
        // Painting reads the window text, so the new text is set first and the whole client area
        // is then marked for repainting.
        SetWindowTextA(window, text.c_str());
        InvalidateRect(window, nullptr, TRUE);
    }
    ShowWindow(window, SW_SHOWNORMAL);
    SetForegroundWindow(window);
    UpdateWindow(window);
    return window;
}

void CloseHelpWindows() {
    std::set<HWND> windows;
    {
        std::lock_guard guard(windowsLock);
        // The loop below works on a copy, without the lock: each DestroyWindow leads to Forget,
        // which takes the lock and erases from the set.
        windows = openWindows;
    }
    // A handle in the copy may have died meanwhile, for instance along with its owner.
    for (HWND window : windows)
        if (IsWindow(window))
            DestroyWindow(window);
}

} // namespace host::help
