// How the rich edit control lays its text out (private to RichEdit.cpp): the lines it wraps to, and
// the way between byte offsets and points, so that painting, the selection and the mouse agree.
#pragma once

#include "host/gdi/GdiTypes.h"

#include <string>
#include <vector>

namespace host {

// One line: the bytes [start, end) are drawn; the next line begins at next (after the break).
struct RichEditLine {
    int start = 0;
    int end = 0;
    int next = 0;
};

class RichEditLayout {
public:
    // Wraps text to width with the font selected into dc: at spaces, inside a word only when it alone
    // is wider, and at "\r\n", "\r" and "\n". Offsets fall on character boundaries of the system code page.
    RichEditLayout(HDC dc, const std::string& text, int width);

    const std::vector<RichEditLine>& lines() const { return lines_; }
    // The line that holds offset (a break belongs to the line before it).
    int LineOf(int offset) const;
    // The x of offset in its line, from the line's left edge.
    int XOf(int line, int offset) const;
    // The character boundary nearest to x in line.
    int OffsetAt(int line, int x) const;

private:
    int Width(int from, int to) const;

    HDC dc_;
    const std::string& text_;
    std::vector<RichEditLine> lines_;
};

} // namespace host
