// Sizes of the frames and captions the window manager draws around windows (the classic look at 96 dpi).
#pragma once

#include "host/window/UserTypes.h"

namespace host {

inline constexpr int CaptionHeight = 19; // SM_CYCAPTION: the caption and the line below it
inline constexpr int SmallCaptionHeight = 15;
inline constexpr int MenuHeight = 19;
inline constexpr int BorderWidth = 1;      // WS_BORDER alone
inline constexpr int DialogFrameWidth = 3; // WS_DLGFRAME, WS_CAPTION without sizing frame
inline constexpr int SizingFrameWidth = 4; // WS_THICKFRAME
inline constexpr int ClientEdgeWidth = 2;
inline constexpr int MinimizedWidth = 160;
inline constexpr int MinimizedHeight = 24;
// Where a minimised window is parked, as on Windows.
inline constexpr int MinimizedPosition = -32000;

// The non-client area of a window of these styles: how far its client area lies inside its rectangle.
RECT FrameInsets(DWORD style, DWORD exStyle, bool menu = false);

} // namespace host
