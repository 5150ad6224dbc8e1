// The "RichEdit" class: the text, its one character format and background, its first visible line and
// the selection, kept per control.
#include "host/dialog/RichEdit.h"

#include "host/base/CodePage.h"
#include "host/base/GlobalMemory.h"
#include "host/dialog/Dialog.h"
#include "host/dialog/RichEditLayout.h"
#include "host/gdi/Drawing.h"
#include "host/gdi/Gdi.h"
#include "host/gdi/Text.h"
#include "host/gdi/WindowPaint.h"
#include "host/window/Clipboard.h"
#include "host/window/KeyState.h"
#include "host/window/MessageApi.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace host {
namespace {

// What the control remembers besides its text. The text itself stays the window text and is read
// anew through TextOf, so there is no second copy to keep in step.
struct RichEditState {
    CHARFORMATA format{};
    COLORREF background = CLR_DEFAULT; // CLR_DEFAULT: COLOR_WINDOW
    HFONT font = nullptr;              // made from the format
    // Counts lines as wrapped at the current width, not paragraphs. ScrollTo keeps it in range and
    // WM_SETTEXT sets it back to 0.
    int firstLine = 0;
    // Byte offsets into the text. They may be -1 or lie past the end, so code that indexes the
    // text must clamp them first, as SelectedRange does.
    CHARRANGE selection{0, 0};
    // The end that stays put while the other follows the mouse; Ctrl+A and EM_SETSEL set it too.
    LONG anchor = 0;       // where a mouse selection started
    bool dragging = false; // the left button went down on the control and is still down
    DWORD eventMask = 0;
};

// Guards the map, not the states in it; the window procedure works on those without the lock.
std::mutex statesMutex;
std::unordered_map<HWND, std::shared_ptr<RichEditState>>& States() {
    // Never freed, so the map still exists for messages handled while static objects are being
    // destroyed.
    static auto* states = new std::unordered_map<HWND, std::shared_ptr<RichEditState>>;
    return *states;
}

// Finds the window's state, or makes it on the first message that asks. The caller gets shared
// ownership, so a state stays valid to the end of a message even after WM_NCDESTROY has taken it
// out of the map. The font is left null here and made when the text is first laid out or a format
// is set.
std::shared_ptr<RichEditState> StateOf(HWND hwnd) {
    std::lock_guard guard(statesMutex);
    auto& slot = States()[hwnd];
    if (!slot) {
        slot = std::make_shared<RichEditState>();
        // The default format: 10 points of the system's sans face, automatic colour.
        slot->format.cbSize = sizeof(CHARFORMATA);
        slot->format.dwMask = CFM_SIZE | CFM_FACE | CFM_COLOR | CFM_BOLD | CFM_CHARSET;
        slot->format.dwEffects = CFE_AUTOCOLOR;
        // Heights in a character format are in twips, 20 to a point.
        slot->format.yHeight = 200;
        slot->format.bCharSet = DEFAULT_CHARSET;
        std::strcpy(slot->format.szFaceName, "MS Sans Serif");
    }
    return slot;
}

// Replaces the font by one made from the current format; to be called after each change of the
// format, as painting and layout use state.font as it is.
void RemakeFont(RichEditState& state) {
    if (state.font)
        DeleteObject(state.font);
    LOGFONTA log{};
    // Twips to pixels at 96 dots per inch: 200 gives 13. The minus sign asks for character height,
    // without the internal leading.
    log.lfHeight = -MulDiv(state.format.yHeight, 96, 1440);
    log.lfWeight = (state.format.dwEffects & CFE_BOLD) ? FW_BOLD : FW_NORMAL;
    log.lfItalic = (state.format.dwEffects & CFE_ITALIC) ? 1 : 0;
    log.lfUnderline = (state.format.dwEffects & CFE_UNDERLINE) ? 1 : 0;
    log.lfCharSet = state.format.bCharSet;
    // One byte less than the field, so the last one keeps the zero from the initialisation and the
    // name is always terminated.
    std::memcpy(log.lfFaceName, state.format.szFaceName, LF_FACESIZE - 1);
    state.font = CreateFontIndirectA(&log);
}

std::string TextOf(HWND hwnd) {
    int length = GetWindowTextLengthA(hwnd);
    // One byte more than the text, for the terminator that GetWindowTextA writes; the resize below
    // cuts it off again.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    GetWindowTextA(hwnd, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// The client area less a pixel on the left and right. Wrapping, painting, hit testing and
// scrolling all start from this rectangle, so what is clicked is what was drawn.
RECT TextArea(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    r.left += 1;
    r.right -= 1;
    return r;
}

// The text laid out in the control's text area with its font, on a memory DC of its own.
class LaidOutText {
public:
    // The font has to be in the DC before the metrics are read and the text is wrapped, since both
    // depend on it. A control that has no font yet gets it here.
    LaidOutText(HWND hwnd, RichEditState& state) : dc_(CreateCompatibleDC(nullptr)), text_(TextOf(hwnd)) {
        if (!state.font)
            RemakeFont(state);
        old_ = SelectObject(dc_, state.font);
        TEXTMETRICA tm{};
        GetTextMetricsA(dc_, &tm);
        // Never 0, because OffsetAt, ScrollTo and the paging keys divide by it.
        lineHeight_ = std::max<int>(1, static_cast<int>(tm.tmHeight));
        area_ = TextArea(hwnd);
        layout_.emplace(dc_, text_, static_cast<int>(area_.right - area_.left));
    }
    ~LaidOutText() {
        // Takes the font out before the DC goes; the font belongs to the state and lives on.
        SelectObject(dc_, old_);
        DeleteDC(dc_);
    }
    // A copy would restore and delete the same DC a second time.
    LaidOutText(const LaidOutText&) = delete;
    LaidOutText& operator=(const LaidOutText&) = delete;

    const std::string& text() const { return text_; }
    const RichEditLayout& layout() const { return *layout_; }
    const RECT& area() const { return area_; }
    int lineHeight() const { return lineHeight_; }
    int lines() const { return static_cast<int>(layout_->lines().size()); }
    // The offset under a client point, with the text scrolled to firstLine.
    int OffsetAt(POINT point, int firstLine) const {
        int line = firstLine + static_cast<int>((point.y - area_.top) / lineHeight_);
        // Division rounds towards zero, so a point just above the area would count as the first
        // visible line. Any point above selects the line before it instead.
        if (point.y < area_.top)
            line = firstLine - 1;
        if (line < 0)
            return 0;
        // Below the last line means the end of the text, so dragging down past it selects to the
        // end.
        if (line >= lines())
            return static_cast<int>(text_.size());
        return layout_->OffsetAt(line, static_cast<int>(point.x - area_.left));
    }

private:
    HDC dc_;
    HGDIOBJ old_ = nullptr;
    std::string text_;
    RECT area_{};
    int lineHeight_ = 1;
    // Optional because it can only be built in the constructor's body, once the font is selected.
    std::optional<RichEditLayout> layout_;
};

// The number of lines the text wraps to, and the height of one.
void Measure(HWND hwnd, RichEditState& state, int* lines, int* lineHeight) {
    // Wraps the whole text again on each call; nothing is cached between messages.
    LaidOutText laid(hwnd, state);
    *lineHeight = laid.lineHeight();
    *lines = laid.lines();
}

// Makes `line` the first visible one, as far as the text allows. Callers may pass anything, since
// it is clamped here, and a redraw is asked for only when the position really changes.
void ScrollTo(HWND hwnd, RichEditState& state, int line) {
    int lines = 0, lineHeight = 0;
    Measure(hwnd, state, &lines, &lineHeight);
    RECT area = TextArea(hwnd);
    // Only whole lines count, so the last line can be scrolled fully into view.
    int visible = std::max(1, static_cast<int>((area.bottom - area.top) / lineHeight));
    // With 30 lines and 10 visible, the last position is 20; text that fits stays at 0.
    int last = std::max(0, lines - visible);
    line = std::clamp(line, 0, last);
    if (line != state.firstLine) {
        state.firstLine = line;
        InvalidateRect(hwnd, nullptr, TRUE);
    }
}

// The selection as offsets from <= to, inside the text and on character boundaries.
void SelectedRange(const RichEditState& state, const std::string& text, int* from, int* to) {
    auto size = static_cast<LONG>(text.size());
    // The two ends may be stored in either order. A removed selection of -1 and -1 becomes an
    // empty range at 0.
    LONG a = std::clamp<LONG>(std::min(state.selection.cpMin, state.selection.cpMax), 0, size);
    LONG b = std::clamp<LONG>(std::max(state.selection.cpMin, state.selection.cpMax), 0, size);
    // An offset inside a double-byte character moves to its start, so no half character is taken.
    auto boundary = [&](LONG offset) {
        // Walks from the start of the text, as a trail byte cannot be told from a single-byte
        // character by itself. If a double-byte character takes bytes 3 and 4, offset 4 becomes 3.
        const char* base = text.c_str();
        const char* at = base;
        while (at < base + offset) {
            const char* next = CharNextA(at);
            if (next > base + offset)
                break;
            at = next;
        }
        return static_cast<int>(at - base);
    };
    *from = boundary(a);
    *to = boundary(b);
}

// Draws background, text and selection in one pass. The whole client area is filled here because
// WM_ERASEBKGND leaves it alone.
void Paint(HWND hwnd, HDC dc, RichEditState& state) {
    RECT client{};
    GetClientRect(hwnd, &client);
    COLORREF background = state.background == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : state.background;
    HBRUSH brush = CreateSolidBrush(background);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    // Must come before state.font is selected below: on a first paint it is this constructor that
    // makes the font.
    LaidOutText laid(hwnd, state);
    HGDIOBJ old = SelectObject(dc, state.font);
    SetBkMode(dc, TRANSPARENT);
    COLORREF textColour =
        (state.format.dwEffects & CFE_AUTOCOLOR) ? GetSysColor(COLOR_WINDOWTEXT) : state.format.crTextColor;
    const RECT& area = laid.area();
    // Keeps glyphs out of the margins and cuts off a last line that only partly fits.
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    int from = 0, to = 0;
    SelectedRange(state, laid.text(), &from, &to);
    // As on Windows, the selection shows while the control has the focus, or always with ES_NOHIDESEL.
    bool showSelection =
        from < to && (GetFocus() == hwnd || (GetWindowLongA(hwnd, GWL_STYLE) & ES_NOHIDESEL));
    const char* text = laid.text().c_str();
    for (int i = state.firstLine; i < laid.lines(); ++i) {
        int y = static_cast<int>(area.top) + (i - state.firstLine) * laid.lineHeight();
        if (y >= area.bottom)
            break;
        const RichEditLine& line = laid.layout().lines()[static_cast<std::size_t>(i)];
        // Set again for each line, because a highlighted part leaves the selection's colour in the
        // DC.
        SetTextColor(dc, textColour);
        TextOutA(dc, static_cast<int>(area.left), y, text + line.start, line.end - line.start);
        // The part of the selection on this line: for a line from 10 to 20 and a selection from 15
        // to 40 it is 15 to 20.
        int selStart = std::max(from, line.start), selEnd = std::min(to, line.end);
        if (!showSelection || selStart >= selEnd)
            continue;
        // XOf counts from the start of the line, so the area's left edge is added.
        int x0 = static_cast<int>(area.left) + laid.layout().XOf(i, selStart);
        int x1 = static_cast<int>(area.left) + laid.layout().XOf(i, selEnd);
        RECT band{x0, y, x1, y + laid.lineHeight()};
        HBRUSH highlight = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
        // The band covers the normal text already drawn there, and the selected part is then
        // written over it in the highlight colour.
        FillRect(dc, &band, highlight);
        DeleteObject(highlight);
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        TextOutA(dc, x0, y, text + selStart, selEnd - selStart);
    }
    SelectObject(dc, old);
}

// Copies the selection as CF_TEXT; an empty selection leaves the clipboard as it was.
void CopySelection(HWND hwnd, const RichEditState& state) {
    std::string text = TextOf(hwnd);
    int from = 0, to = 0;
    SelectedRange(state, text, &from, &to);
    // The range is tested first, so the clipboard is not even opened for an empty selection.
    if (from >= to || !OpenClipboard(hwnd))
        return;
    auto size = static_cast<std::size_t>(to - from);
    // CF_TEXT needs a movable global block and a terminating zero, hence the extra byte. It is
    // allocated before the clipboard is emptied, so running out of memory does not lose the old
    // contents.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size + 1);
    if (block != nullptr && EmptyClipboard()) {
        auto* bytes = static_cast<char*>(GlobalLock(block));
        std::memcpy(bytes, text.data() + from, size);
        bytes[size] = '\0';
        GlobalUnlock(block);
        // On success the clipboard owns the block; clearing the pointer keeps it from being freed
        // below. On any failure it is still ours to free.
        if (SetClipboardData(CF_TEXT, block) != nullptr)
            block = nullptr;
    }
    if (block != nullptr)
        GlobalFree(block);
    CloseClipboard();
}

// Stores the ends in ascending order, so callers can pass the anchor first even when the mouse has
// moved back before it. The anchor itself is not changed.
void Select(HWND hwnd, RichEditState& state, LONG from, LONG to) {
    state.selection = CHARRANGE{std::min(from, to), std::max(from, to)};
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Handles the control's messages on the state of its window. Changes to what is shown only update
// the state and invalidate; the drawing waits for WM_PAINT. Some cases call this procedure again
// directly to reuse another message's handling, which a subclass of the window does not see.
LRESULT RichEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto state = StateOf(hwnd);
    auto style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (dc)
            Paint(hwnd, dc, *state);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        // Claims the background as erased: Paint fills it, and erasing it beforehand would
        // flicker.
        return 1;
    case WM_NCDESTROY: {
        if (state->font)
            DeleteObject(state->font);
        std::lock_guard guard(statesMutex);
        // Without this a later window given the same handle would inherit the old format and a
        // deleted font.
        States().erase(hwnd);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    case WM_GETDLGCODE:
        // Arrow keys scroll here and must not move the dialog's focus. Characters are claimed only
        // when they can be typed, so in a read-only control they remain available to the dialog as
        // mnemonics.
        return DLGC_WANTARROWS | DLGC_HASSETSEL | ((style & ES_READONLY) ? 0 : DLGC_WANTCHARS);
    case WM_SETTEXT: {
        // The default procedure stores the text. Scroll position and selection referred to the old
        // text and start again from 0.
        LRESULT result = DefWindowProcA(hwnd, msg, wParam, lParam);
        state->firstLine = 0;
        state->selection = CHARRANGE{0, 0};
        InvalidateRect(hwnd, nullptr, TRUE);
        return result;
    }
    case WM_SETFONT: {
        // The font becomes the default character format (face, size, charset, weight, slant, underline),
        // as the rich edit control takes a dialog's font; the colour stays.
        LOGFONTA log{};
        // GetObjectA answers the size it filled in, so a handle that is not a font is turned away
        // here and the format stays as it was.
        if (wParam == 0 || GetObjectA(reinterpret_cast<HGDIOBJ>(wParam), sizeof log, &log) != sizeof log)
            return 0;
        CHARFORMATA& format = state->format;
        // Pixels back to twips, the reverse of RemakeFont: a height of -11 becomes 165, which
        // gives -11 again.
        format.yHeight = MulDiv(log.lfHeight < 0 ? -log.lfHeight : log.lfHeight, 1440, 96);
        format.bCharSet = log.lfCharSet;
        // Only these three effects are replaced; the others, such as CFE_AUTOCOLOR, stay. Weight
        // is reduced to bold or not, so a weight of 600 counts as normal.
        format.dwEffects = (format.dwEffects & ~(CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE)) |
                           (log.lfWeight >= FW_BOLD ? CFE_BOLD : 0) | (log.lfItalic ? CFE_ITALIC : 0) |
                           (log.lfUnderline ? CFE_UNDERLINE : 0);
        std::memcpy(format.szFaceName, log.lfFaceName, sizeof format.szFaceName - 1);
        format.szFaceName[sizeof format.szFaceName - 1] = '\0';
        RemakeFont(*state);
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case WM_LBUTTONDOWN: {
        SetFocus(hwnd);
        // The coordinates are signed 16-bit values; without the cast, 5 pixels left of the control
        // would read as 65531.
        POINT at{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
        LONG offset = LaidOutText(hwnd, *state).OffsetAt(at, state->firstLine);
        // Shift and a click extend the selection from where it was anchored.
        if (!(wParam & MK_SHIFT))
            state->anchor = offset;
        // After a plain click both ends are equal, which clears any earlier selection.
        Select(hwnd, *state, state->anchor, offset);
        state->dragging = true;
        return 0;
    }
    case WM_MOUSEMOVE: {
        // The button may have been released outside the control, where this window gets no
        // WM_LBUTTONUP; the button state sent with the move ends the drag then.
        state->dragging = state->dragging && (wParam & MK_LBUTTON);
        if (!state->dragging)
            return 0;
        POINT at{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
        Select(hwnd, *state, state->anchor, LaidOutText(hwnd, *state).OffsetAt(at, state->firstLine));
        return 0;
    }
    case WM_LBUTTONUP:
        state->dragging = false;
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        InvalidateRect(hwnd, nullptr, TRUE); // the selection shows only with the focus
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_COPY:
        CopySelection(hwnd, *state);
        return 0;
    case WM_KEYDOWN: {
        // The high bit of the key state means down, which makes the value negative.
        bool control = GetKeyState(VK_CONTROL) < 0;
        // Through the window, so that a subclass sees the copy as WM_COPY too.
        if (control && (wParam == 'C' || wParam == VK_INSERT)) {
            SendMessageA(hwnd, WM_COPY, 0, 0);
            return 0;
        }
        if (control && wParam == 'A') {
            // A Shift-click afterwards extends from the start of the text.
            state->anchor = 0;
            Select(hwnd, *state, 0, GetWindowTextLengthA(hwnd));
            return 0;
        }
        int lines = 0, lineHeight = 0;
        Measure(hwnd, *state, &lines, &lineHeight);
        RECT area = TextArea(hwnd);
        // A page is the number of whole lines in view, at least one: 100 pixels with lines of 16
        // make 6.
        int page = std::max(1, static_cast<int>((area.bottom - area.top) / lineHeight));
        // The keys move the view, not the selection. Going past either end is harmless because
        // ScrollTo clamps: Ctrl+End simply passes the number of lines.
        if (wParam == VK_UP)
            ScrollTo(hwnd, *state, state->firstLine - 1);
        else if (wParam == VK_DOWN)
            ScrollTo(hwnd, *state, state->firstLine + 1);
        else if (wParam == VK_PRIOR)
            ScrollTo(hwnd, *state, state->firstLine - page);
        else if (wParam == VK_NEXT)
            ScrollTo(hwnd, *state, state->firstLine + page);
        else if (wParam == VK_HOME && GetKeyState(VK_CONTROL) < 0)
            ScrollTo(hwnd, *state, 0);
        else if (wParam == VK_END && GetKeyState(VK_CONTROL) < 0)
            ScrollTo(hwnd, *state, lines);
        return 0;
    }
    case WM_CHAR: {
        // Typing changes the text only when it is not read-only.
        if ((style & ES_READONLY) || wParam < 0x20)
            return 0;
        std::string text = TextOf(hwnd);
        // Clamped because the stored ends may be -1 or past the end, which replace() would not
        // accept.
        auto from = static_cast<std::size_t>(std::clamp<LONG>(
            std::min(state->selection.cpMin, state->selection.cpMax), 0, static_cast<LONG>(text.size())));
        auto to = static_cast<std::size_t>(std::clamp<LONG>(
            std::max(state->selection.cpMin, state->selection.cpMax), 0, static_cast<LONG>(text.size())));
        // The character takes the place of the selection, or is inserted if that is empty. Typing
        // X over offsets 1 to 3 of "abcd" gives "aXd", and the empty selection then stands at 2,
        // after the X.
        text.replace(from, to - from, 1, static_cast<char>(wParam));
        // Straight to the default procedure: this control's own WM_SETTEXT handling would scroll
        // back to the first line with each character typed.
        DefWindowProcA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        state->selection = CHARRANGE{static_cast<LONG>(from + 1), static_cast<LONG>(from + 1)};
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case WM_VSCROLL:
        switch (LOWORD(wParam)) {
        case SB_LINEUP:
            ScrollTo(hwnd, *state, state->firstLine - 1);
            break;
        case SB_LINEDOWN:
            ScrollTo(hwnd, *state, state->firstLine + 1);
            break;
        case SB_PAGEUP:
            // Reuses the key handling, which knows the size of a page.
            RichEditProc(hwnd, WM_KEYDOWN, VK_PRIOR, 0);
            break;
        case SB_PAGEDOWN:
            RichEditProc(hwnd, WM_KEYDOWN, VK_NEXT, 0);
            break;
        case SB_TOP:
            ScrollTo(hwnd, *state, 0);
            break;
        case SB_BOTTOM:
            // Just a number far past the end; ScrollTo brings it back to the last position.
            ScrollTo(hwnd, *state, 1 << 20);
            break;
        default:
            break;
        }
        return 0;
    case EM_LINESCROLL:
        // lParam is a signed number of lines, negative for upwards. The horizontal count in wParam
        // is ignored, since lines are wrapped to the width.
        ScrollTo(hwnd, *state, state->firstLine + static_cast<int>(lParam));
        return TRUE;
    case EM_GETFIRSTVISIBLELINE:
        return state->firstLine;
    // Counts wrapped lines, so the answer changes with the width and the font as well as with the
    // text.
    case EM_GETLINECOUNT: {
        int lines = 0, lineHeight = 0;
        Measure(hwnd, *state, &lines, &lineHeight);
        return lines;
    }
    case EM_SETREADONLY:
        // Starts from the style read at the top and changes only the one bit. WM_CHAR and
        // WM_GETDLGCODE look at the style each time, so this takes effect at once.
        SetWindowLongA(hwnd, GWL_STYLE,
                       static_cast<LONG>(wParam ? (style | ES_READONLY) : (style & ~ES_READONLY)));
        return TRUE;
    case EM_SETSEL: {
        LONG length = GetWindowTextLengthA(hwnd);
        LONG from = static_cast<LONG>(static_cast<INT_PTR>(wParam));
        LONG to = static_cast<LONG>(lParam);
        // A negative start removes the selection, whatever the end is. A negative end means the
        // end of the text: in a text of 10 bytes, 0 and -1 select 0 to 10.
        if (from < 0) {
            from = to = -1;
        } else if (to < 0 || to > length) {
            to = length;
        }
        state->selection = CHARRANGE{std::min(from, length), to};
        state->anchor = state->selection.cpMin;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case EM_GETSEL: {
        // A removed selection, stored as -1, is reported as 0.
        auto from = static_cast<DWORD>(std::max<LONG>(state->selection.cpMin, 0));
        auto to = static_cast<DWORD>(std::max<LONG>(state->selection.cpMax, 0));
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = from;
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = to;
        // The packed answer has room for 16 bits of each end; the full values go through the
        // pointers.
        return MAKELONG(static_cast<WORD>(from), static_cast<WORD>(to));
    }
    case EM_EXSETSEL:
        if (lParam) {
            auto* range = reinterpret_cast<CHARRANGE*>(lParam);
            // Shares the limits of EM_SETSEL, so the answer below is the end after clamping, not
            // the one asked for.
            RichEditProc(hwnd, EM_SETSEL, static_cast<WPARAM>(range->cpMin), range->cpMax);
        }
        return state->selection.cpMax;
    case EM_EXGETSEL:
        if (lParam)
            *reinterpret_cast<CHARRANGE*>(lParam) = state->selection;
        return 0;
    case EM_SETBKGNDCOLOR: {
        // Resolves the default to the actual system colour, so the caller gets a real colour back.
        COLORREF previous = state->background == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : state->background;
        // A nonzero wParam asks for the system colour, and lParam is then ignored.
        state->background = wParam ? CLR_DEFAULT : static_cast<COLORREF>(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return static_cast<LRESULT>(previous);
    }
    case EM_SETCHARFORMAT: {
        auto* format = reinterpret_cast<const CHARFORMATA*>(lParam);
        // A longer structure is accepted, but only the fields of CHARFORMATA are read from it.
        if (format == nullptr || format->cbSize < sizeof(CHARFORMATA))
            return 0;
        // One format for all the text: the default, the selection's and all of it are the same here.
        CHARFORMATA& f = state->format;
        // Only the fields named in the mask are taken; the rest of the format stays as it is.
        if (format->dwMask & CFM_SIZE)
            f.yHeight = format->yHeight;
        if (format->dwMask & CFM_FACE)
            std::memcpy(f.szFaceName, format->szFaceName, sizeof f.szFaceName);
        if (format->dwMask & CFM_CHARSET)
            f.bCharSet = format->bCharSet;
        if (format->dwMask & CFM_COLOR) {
            f.crTextColor = format->crTextColor;
            // Automatic colour comes under CFM_COLOR: a colour set without CFE_AUTOCOLOR turns it
            // off, otherwise Paint would go on ignoring crTextColor.
            f.dwEffects = (f.dwEffects & ~CFE_AUTOCOLOR) | (format->dwEffects & CFE_AUTOCOLOR);
        }
        // Each of these effects has the same bit in the mask as in the effects. A mask of bold
        // alone with no effects set turns bold off and leaves italic and underline.
        for (DWORD effect : {CFE_BOLD, CFE_ITALIC, CFE_UNDERLINE})
            if (format->dwMask & effect)
                f.dwEffects = (f.dwEffects & ~effect) | (format->dwEffects & effect);
        RemakeFont(*state);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 1;
    }
    case EM_GETCHARFORMAT:
        // The caller must have filled in cbSize; a structure too small for the whole format is
        // left untouched and 0 is answered.
        if (lParam && reinterpret_cast<CHARFORMATA*>(lParam)->cbSize >= sizeof(CHARFORMATA)) {
            *reinterpret_cast<CHARFORMATA*>(lParam) = state->format;
            return static_cast<LRESULT>(state->format.dwMask);
        }
        return 0;
    case EM_SETEVENTMASK: {
        DWORD previous = state->eventMask;
        state->eventMask = static_cast<DWORD>(lParam);
        return static_cast<LRESULT>(previous);
    }
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

} // namespace

// Registers one procedure under two class names, so windows of either behave the same.
// CS_GLOBALCLASS makes the classes available to all modules of the process, not just the one that
// registers them.
void RegisterRichEditClass() {
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = RichEditProc;
    wc.lpszClassName = "RichEdit";
    RegisterClassA(&wc);
    wc.lpszClassName = "RichEdit20A";
    RegisterClassA(&wc);
}

} // namespace host
