// Rectangle and point helpers, as Windows has them: a rectangle holds its left and top edge, not its
// right and bottom one.
#pragma once

#include "host/window/UserTypes.h"

namespace host {

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(LPRECT rect);
BOOL CopyRect(LPRECT to, LPCRECT from);
BOOL InflateRect(LPRECT rect, int dx, int dy);
BOOL OffsetRect(LPRECT rect, int dx, int dy);
// IsRectEmpty: TRUE when the width or height is not positive.
BOOL IsRectEmpty(LPCRECT rect);
BOOL PtInRect(LPCRECT rect, POINT point);
BOOL EqualRect(LPCRECT a, LPCRECT b);
// IntersectRect/UnionRect: FALSE (and an empty result) when the result is empty.
BOOL IntersectRect(LPRECT result, LPCRECT a, LPCRECT b);
BOOL UnionRect(LPRECT result, LPCRECT a, LPCRECT b);

} // namespace host
