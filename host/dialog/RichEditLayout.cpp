// The rich edit control's line layout: wrapping, and the way between byte offsets and points.
#include "host/dialog/RichEditLayout.h"

#include "host/base/CodePage.h"
#include "host/gdi/Text.h"

#include <algorithm>

namespace host {
namespace {

bool IsBreak(char c) {
    return c == '\r' || c == '\n';
}

} // namespace

RichEditLayout::RichEditLayout(HDC dc, const std::string& text, int width) : dc_(dc), text_(text) {
    const int size = static_cast<int>(text.size());
    const char* base = text.c_str();
    auto nextChar = [&](int at) { return static_cast<int>(CharNextA(base + at) - base); };
    int start = 0;
    for (;;) {
        int lastSpaceEnd = -1; // a line may end after a run of spaces
        int at = start;
        RichEditLine line{start, size, size};
        bool wrapped = false;
        while (at < size && !IsBreak(text[static_cast<std::size_t>(at)])) {
            int after = nextChar(at);
            bool space = text[static_cast<std::size_t>(at)] == ' ';
            // Spaces may hang over the right edge; anything else that does not fit starts a new line.
            if (!space && at > start && Width(start, after) > width) {
                // With characters one unit wide and a width of 5, "aaa bbb" overflows at offset 5
                // with lastSpaceEnd 4, giving [0, 4) and [4, 7). Without a space the cut falls at
                // the current character, which is past start, so the loop advances.
                int end = lastSpaceEnd > start ? lastSpaceEnd : at;
                line = RichEditLine{start, end, end};
                wrapped = true;
                break;
            }
            if (space)
                lastSpaceEnd = after;
            at = after;
        }
        if (!wrapped) {
            line.end = at;
            line.next = at;
            if (at < size) {
                bool crlf = text[static_cast<std::size_t>(at)] == '\r' && at + 1 < size &&
                            text[static_cast<std::size_t>(at) + 1] == '\n';
                line.next = at + (crlf ? 2 : 1);
            }
        }
        lines_.push_back(line);
        // "ab\r\n" gives {0, 2, 4} and then {4, 4, 4}. Empty text gives the single line {0, 0, 0},
        // so lines_ is never empty, which LineOf and OffsetAt rely on.
        if (line.next >= size) {
            // A break at the very end opens an empty last line, where the caret can go.
            if (!wrapped && line.end < size)
                lines_.push_back(RichEditLine{size, size, size});
            break;
        }
        start = line.next;
    }
}

int RichEditLayout::Width(int from, int to) const {
    if (to <= from)
        return 0;
    SIZE extent{};
    GetTextExtentPoint32A(dc_, text_.c_str() + from, to - from, &extent);
    return static_cast<int>(extent.cx);
}

int RichEditLayout::LineOf(int offset) const {
    for (std::size_t i = 0; i + 1 < lines_.size(); ++i)
        if (offset < lines_[i + 1].start)
            return static_cast<int>(i);
    return static_cast<int>(lines_.size()) - 1;
}

int RichEditLayout::XOf(int line, int offset) const {
    const RichEditLine& l = lines_[static_cast<std::size_t>(line)];
    // An offset inside the line break clamps to end, the right edge of the drawn text.
    return Width(l.start, std::clamp(offset, l.start, l.end));
}

int RichEditLayout::OffsetAt(int line, int x) const {
    const RichEditLine& l =
        lines_[static_cast<std::size_t>(std::clamp<int>(line, 0, static_cast<int>(lines_.size()) - 1))];
    const char* base = text_.c_str();
    int previousX = 0;
    for (int at = l.start; at < l.end;) {
        int after = static_cast<int>(CharNextA(base + at) - base);
        // Measured from the line's start, as in XOf, so both agree. With characters 10 wide, x =
        // 14 is left of the second one's middle (15) and answers its start.
        int afterX = Width(l.start, after);
        // Past the middle of a character is after it.
        if (x < (previousX + afterX) / 2)
            return at;
        previousX = afterX;
        at = after;
    }
    return l.end;
}

} // namespace host
