// The sizes of window frames and captions in the classic look.
#include "host/window/FrameMetrics.h"

namespace host {

// Adds up the non-client thickness: one base frame, then the edges on all sides, then caption and
// menu on top. A WS_THICKFRAME window with caption and menu gets 4 left, right and bottom, and 4 +
// 19 + 19 = 42 on top.
RECT FrameInsets(DWORD style, DWORD exStyle, bool menu) {
    int frame = 0;
    if ((style & WS_THICKFRAME) != 0)
        frame = SizingFrameWidth;
    else if ((exStyle & WS_EX_DLGMODALFRAME) != 0 || (style & WS_DLGFRAME) != 0)
        frame = DialogFrameWidth;
    else if ((style & WS_BORDER) != 0)
        frame = BorderWidth;
    if ((exStyle & WS_EX_CLIENTEDGE) != 0)
        frame += ClientEdgeWidth;
    if ((exStyle & WS_EX_STATICEDGE) != 0)
        frame += BorderWidth;
    int top = frame;
    if ((style & WS_CAPTION) == WS_CAPTION)
        top += (exStyle & WS_EX_TOOLWINDOW) != 0 ? SmallCaptionHeight : CaptionHeight;
    if (menu && (style & WS_CHILD) == 0)
        top += MenuHeight;
    return {frame, top, frame, frame};
}

} // namespace host
